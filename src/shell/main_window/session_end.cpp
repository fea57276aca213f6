#include "shell/main_window/session_end.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telvaro {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// [0] is written by the handler, [1] read on the event loop.
int sockets[2] = {-1, -1};

extern "C" void OnSessionEnd(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // Nothing else is safe here; a full socket already holds an ending.
  [[maybe_unused]] const ssize_t written = ::write(sockets[0], &number, 1);
  errno = saved;
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

SessionEndWatcher::SessionEndWatcher(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets) != 0) {
    qWarning("Telvaro: cannot watch for the end of the session");
    return;
  }
  notifier_ = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SessionEndWatcher::Read);
  SetHandler(OnSessionEnd);
}

SessionEndWatcher::~SessionEndWatcher() {
  if (!notifier_) return;
  SetHandler(SIG_DFL);
  delete notifier_;
  ::close(sockets[0]);
  ::close(sockets[1]);
  sockets[0] = sockets[1] = -1;
}

void SessionEndWatcher::Read() {
  unsigned char number = 0;
  // A second signal before the first is handled ends the same session.
  if (::read(sockets[1], &number, 1) == 1) emit Ending(number);
}

}  // namespace telvaro
