#pragma once

#include <QObject>

class QSocketNotifier;

namespace telvaro {

// The signals that end a session: SIGTERM (the desktop logging out, a
// shutdown, kill), SIGHUP (the session or terminal gone) and SIGINT
// (Ctrl+C in a terminal). Their handlers only write the signal's number to a
// socket; Ending is emitted from the event loop, where the window may still
// keep the pupil's work. One watcher at a time; while it lives the signals
// no longer end the process by themselves.
class SessionEndWatcher : public QObject {
  Q_OBJECT

 public:
  explicit SessionEndWatcher(QObject* parent = nullptr);
  ~SessionEndWatcher() override;

 signals:
  void Ending(int signal);

 private:
  void Read();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace telvaro
