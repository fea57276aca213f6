#pragma once

#include <QByteArray>
#include <QObject>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <utility>

class QSocketNotifier;

namespace telvaro {

// Whether this process runs a single thread. A fork copies only the thread
// that calls it: a lock another thread held at that moment stays locked in
// the child for good, so only a single-threaded process may fork and go on
// running its own code in the child. False when it cannot be told.
bool SingleThreaded();

// A child forked from this process that runs a function of this program
// instead of starting a program anew, so that what this process has already
// set up (its libraries loaded and relocated, the application object, the
// fonts) costs the child nothing. The child's standard input is empty; its
// standard output and error come back through pipes, read as the event loop
// notices them. The child ends when the function returns, with its value as
// the exit status, through _exit after flushing: none of this process's exit
// handlers run there and nothing of its state is torn down or written.
class ForkedChild : public QObject {
  Q_OBJECT

 public:
  // Forks and runs `run` in the child, under an address-space limit when
  // addressSpaceBytes is not 0. Null, with nothing started, when this process
  // runs more than one thread or the fork fails: the caller starts the
  // program some other way.
  static std::unique_ptr<ForkedChild> Start(const std::function<int()>& run, quint64 addressSpaceBytes);
  // A child still running is killed and reaped.
  ~ForkedChild() override;

  // What the child has written since the last call.
  QByteArray ReadOutput() { return std::exchange(output_, {}); }
  QByteArray ReadError() { return std::exchange(error_, {}); }
  void Kill();
  bool Running() const { return pid_ > 0; }
  // After Finished: whether a signal ended the child, and else its exit
  // status.
  bool Crashed() const { return crashed_; }
  int ExitCode() const { return exitCode_; }

 signals:
  void OutputReady();
  void ErrorReady();
  // The child has ended and everything it wrote has been read.
  void Finished();

 private:
  ForkedChild(pid_t pid, int outputFd, int errorFd);
  struct Stream {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
  };
  void Read(Stream& stream, QByteArray& into, void (ForkedChild::*ready)());
  void Close(Stream& stream);
  void ReapIfClosed();

  pid_t pid_;
  Stream outputStream_, errorStream_;
  QByteArray output_, error_;
  bool crashed_ = false;
  int exitCode_ = 0;
};

}  // namespace telvaro
