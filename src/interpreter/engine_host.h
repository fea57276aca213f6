#pragma once

#include <QString>

#include "interpreter/language.h"
#include "music/music_port.h"

namespace telvaro {

// The one interface through which a running program reaches its
// surroundings. The main window, the command-line runner and the tests each
// implement it.
class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // Appends one line to the message section: the bullet, a blank, the text.
  virtual void AddMessage(const QString& line) = 0;
  // Called before every statement; the host decides how often it really lets
  // its event loop run (repaint, Stop, menu commands).
  virtual void ProcessPendingEvents() {}
  // Read at the moment a message is made.
  virtual Language UiLanguage() const = 0;
  // hideturtle, showturtle and home change the turtle's visibility.
  virtual void TurtleVisibilityChanged(bool /*visible*/) {}
  // The wait statement: 0 to 65535 milliseconds. A host may end the wait
  // early when the run is stopped.
  virtual void Wait(int milliseconds) = 0;
  virtual MusicPort& Music() = 0;
};

}  // namespace telvaro
