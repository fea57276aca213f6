#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "interpreter/engine_host.h"
#include "interpreter/keywords.h"
#include "interpreter/program_text.h"
#include "interpreter/variables.h"

namespace telvaro {

class Turtle;

// A statement that has been executed, by ranges of the program text.
struct StatementSpan {
  // Its first word: the command word, the start of an assignment's name, or
  // the word that is no command.
  TextRange word;
  // From the first word through the last argument it read, including an
  // argument it could not take: for repeat and if through the count or the
  // condition (the blocks run as statements of their own), for an
  // assignment the name through the formula, for a word that is no command
  // that word alone.
  TextRange read;
  // How the first word reads: kNotACommand for an assignment or a word that
  // is no command, kElse for an else that follows no if's block.
  Command command = Command::kNotACommand;
  // It added at least one line to the message section.
  bool reported = false;
};

// Runs programs. A run is an explicit machine: Start() prepares the program
// text, every Step() executes at most one statement, and the run is over when
// Step() returns false. Blocks of repeat and if live on a heap stack, so deep
// nesting costs memory, not native stack.
class Interpreter {
 public:
  Interpreter(Turtle& turtle, EngineHost& host);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Empties the variables, clears Failed and Halted, builds the program
  // text from the code lines and starts the turtle's record of the run
  // (Turtle::Record(), whose positions are those of Program()). The caller
  // clears the message section.
  void Start(const QStringList& codeLines);
  // The same with the program text already built (BuildProgramTextOfFile).
  void Start(ProgramText program);
  // Executes the next statement. Returns false when the run has ended (the
  // text is used up, or Stop or an error unwound it); Halted is then true.
  bool Step();
  // Start() and Step() until the run ends.
  void Run(const QStringList& codeLines);
  // Stop: Halted := true and the melody is cut off. The statement under way
  // completes; no further statement starts.
  void Stop();

  bool Failed() const { return state_.failed; }
  bool Halted() const { return state_.halted; }
  bool Running() const;
  const VariableStore& Variables() const { return variables_; }
  // Ends the run with a report after this many statements (0: no limit).
  // Used by fuzzing and batch checks to bound a run.
  void SetStatementLimit(quint64 limit) { state_.statementLimit = limit; }
  quint64 StatementsExecuted() const { return state_.statements; }

  // The program text of the run under way or of the last run, with its map
  // back to the code lines; empty before the first run.
  const ProgramText& Program() const { return program_; }
  // The code lines behind a range of Program().
  std::vector<SourceRange> SourceRanges(TextRange range) const { return program_.SourceRanges(range); }
  // The statement the last Step() executed, kept after the run ends; nothing
  // after Start() until a statement has run, and nothing once the statement
  // limit has ended the run (its report belongs to no statement).
  const std::optional<StatementSpan>& LastStatement() const { return state_.lastStatement; }

 private:
  class Machine;
  // What the machine of a run reads and writes besides the turtle and the
  // variables: an error sets failed, Stop sets halted between two steps.
  struct RunState {
    bool failed = false;
    bool halted = true;
    quint64 statementLimit = 0;
    quint64 statements = 0;
    std::optional<StatementSpan> lastStatement;
  };

  Turtle& turtle_;
  EngineHost& host_;
  VariableStore variables_;
  RunState state_;
  ProgramText program_;
  std::unique_ptr<Machine> machine_;
};

}  // namespace telvaro
