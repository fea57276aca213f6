#pragma once

#include <QString>

#include "interpreter/diagnostics.h"
#include "interpreter/keywords.h"
#include "interpreter/language.h"
#include "interpreter/program_text.h"
#include "music/music_port.h"

namespace telvaro {

// A statement about to be executed.
struct StatementStart {
  // Its first word in the program text.
  TextRange word;
  // How that word reads: kNotACommand for an assignment or a word that is
  // no command (which is then reported), kElse for an else that follows no
  // if's block.
  Command command;
  // The text being run, to map `word` back to the code lines.
  const ProgramText& program;
};

// The one interface through which a running program reaches its
// surroundings. The main window's WindowEngineHost, the command-line runner
// and the tests each implement it.
class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // A message for the message section; MessageLine(report) is its line.
  virtual void AddReport(const Report& report) = 0;
  // Called once per statement, just before the statement reads its
  // arguments and acts, while HearsStatements(). Interpreter::LastStatement()
  // tells what it read once it is done.
  virtual void StatementStarting(const StatementStart& /*statement*/) {}
  bool HearsStatements() const { return hearsStatements_; }
  // Read at the moment a message is made: the language of its report.
  virtual Language UiLanguage() const = 0;
  // hideturtle, showturtle and home change the turtle's visibility.
  virtual void TurtleVisibilityChanged(bool /*visible*/) {}
  // The wait statement: the next statement comes 0 to 65535 milliseconds
  // later. A host may sleep here, or return at once and hold its next
  // Step() back for that long, as the window does to stay live; it may end
  // the wait early when the run is stopped.
  virtual void Wait(int milliseconds) = 0;
  virtual MusicPort& Music() = 0;

 protected:
  // A host with no use for StatementStarting says so, and a statement then
  // costs it no call.
  void HearStatements(bool hear) { hearsStatements_ = hear; }

 private:
  bool hearsStatements_ = true;
};

}  // namespace telvaro
