#include "report/forked_child.h"

#include <QSocketNotifier>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace telvaro {

namespace {

// The read ends of the pipes of every child still running. A child forked
// later inherits them all; it closes them, so that it holds nothing of its
// siblings.
std::vector<int>& OpenReadEnds() {
  static std::vector<int> fds;
  return fds;
}

// One pipe's worth: a notification reads what is there, and the notifier
// fires again while more is.
constexpr qsizetype kReadChunk = 64 * 1024;

[[noreturn]] void RunChild(const std::function<int()>& run, int outputFd, int errorFd, quint64 addressSpaceBytes) {
  for (const int fd : OpenReadEnds()) ::close(fd);
  // A process started with a standard descriptor closed may have given its
  // number to a pipe, which must not be replaced before it is in place.
  const int output = ::fcntl(outputFd, F_DUPFD, STDERR_FILENO + 1);
  const int error = ::fcntl(errorFd, F_DUPFD, STDERR_FILENO + 1);
  const int empty = ::open("/dev/null", O_RDONLY);
  if (output < 0 || error < 0 || empty < 0 || ::dup2(empty, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
      ::dup2(error, STDERR_FILENO) < 0)
    ::_exit(127);
  for (const int fd : {empty, output, error, outputFd, errorFd})
    if (fd > STDERR_FILENO) ::close(fd);
  if (addressSpaceBytes > 0) {
    const rlimit limit{rlim_t(addressSpaceBytes), rlim_t(addressSpaceBytes)};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  int status = 0;
  // An exception must not unwind into the parent's code, which the child
  // shares up to here: it ends the child as it would end a program of its
  // own.
  try {
    status = run();
  } catch (...) {
    std::abort();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

}  // namespace

bool SingleThreaded() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return false;
  int threads = 0;
  while (const dirent* entry = ::readdir(tasks))
    if (entry->d_name[0] != '.') ++threads;
  ::closedir(tasks);
  return threads == 1;
}

std::unique_ptr<ForkedChild> ForkedChild::Start(const std::function<int()>& run, quint64 addressSpaceBytes) {
  if (!SingleThreaded()) return nullptr;
  // Close-on-exec, so that a program this process starts the usual way
  // does not hold a child's pipe open.
  int output[2], error[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(error, O_CLOEXEC) != 0) {
    ::close(output[0]);
    ::close(output[1]);
    return nullptr;
  }
  // What this process has buffered but not written would otherwise be
  // written a second time, by the child, into its pipe.
  std::fflush(stdout);
  std::fflush(stderr);
  OpenReadEnds().push_back(output[0]);
  OpenReadEnds().push_back(error[0]);
  const pid_t pid = ::fork();
  if (pid == 0) RunChild(run, output[1], error[1], addressSpaceBytes);
  ::close(output[1]);
  ::close(error[1]);
  if (pid < 0) {
    std::erase(OpenReadEnds(), output[0]);
    std::erase(OpenReadEnds(), error[0]);
    ::close(output[0]);
    ::close(error[0]);
    return nullptr;
  }
  return std::unique_ptr<ForkedChild>(new ForkedChild(pid, output[0], error[0]));
}

ForkedChild::ForkedChild(pid_t pid, int outputFd, int errorFd) : pid_(pid) {
  outputStream_.fd = outputFd;
  errorStream_.fd = errorFd;
  for (Stream* stream : {&outputStream_, &errorStream_}) {
    ::fcntl(stream->fd, F_SETFL, ::fcntl(stream->fd, F_GETFL) | O_NONBLOCK);
    stream->notifier = new QSocketNotifier(stream->fd, QSocketNotifier::Read, this);
  }
  connect(outputStream_.notifier, &QSocketNotifier::activated, this,
          [this] { Read(outputStream_, output_, &ForkedChild::OutputReady); });
  connect(errorStream_.notifier, &QSocketNotifier::activated, this,
          [this] { Read(errorStream_, error_, &ForkedChild::ErrorReady); });
}

ForkedChild::~ForkedChild() {
  Close(outputStream_);
  Close(errorStream_);
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void ForkedChild::Kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

void ForkedChild::Read(Stream& stream, QByteArray& into, void (ForkedChild::*ready)()) {
  const qsizetype had = into.size();
  into.resize(had + kReadChunk);
  const ssize_t n = ::read(stream.fd, into.data() + had, size_t(kReadChunk));
  into.resize(had + std::max<qsizetype>(0, n));
  if (n > 0) {
    emit(this->*ready)();
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    Close(stream);
    ReapIfClosed();
  }
}

void ForkedChild::Close(Stream& stream) {
  if (stream.fd < 0) return;
  // Close may come from the notifier's own signal, which it still finishes.
  stream.notifier->setEnabled(false);
  stream.notifier->deleteLater();
  stream.notifier = nullptr;
  std::erase(OpenReadEnds(), stream.fd);
  ::close(stream.fd);
  stream.fd = -1;
}

// Both pipes are closed once the child has ended (it alone held their
// write ends), so the wait is only for the last moment of its exit.
void ForkedChild::ReapIfClosed() {
  if (outputStream_.fd >= 0 || errorStream_.fd >= 0 || pid_ <= 0) return;
  int status = 0;
  pid_t reaped;
  do {
    reaped = ::waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  pid_ = 0;
  crashed_ = reaped < 0 || !WIFEXITED(status);
  exitCode_ = crashed_ ? 0 : WEXITSTATUS(status);
  emit Finished();
}

}  // namespace telvaro
