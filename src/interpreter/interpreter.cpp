#include "interpreter/interpreter.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "interpreter/diagnostics.h"
#include "interpreter/keywords.h"
#include "interpreter/text_positions.h"
#include "interpreter/text_readers.h"
#include "music/melody.h"
#include "turtle/turtle.h"

namespace telvaro {

class Interpreter::Machine : public TextReaders<Interpreter::Machine> {
 public:
  Machine(const ProgramText& program, Turtle& turtle, EngineHost& host, VariableStore& variables, RunState& state)
      : TextReaders(program.Text()),
        program_(program),
        turtle_(turtle),
        host_(host),
        variables_(variables),
        state_(state) {
    frames_.push_back(TextFrame{.pos = 0, .end = int(text_.size()), .repeated = false});
  }

  bool Step() {
    for (;;) {
      if (frames_.empty()) return false;
      if (RepeatFrame* repeat = std::get_if<RepeatFrame>(&frames_.back())) {
        // Passes after Stop or an error would return at once; they end here.
        if (state_.halted || state_.failed || repeat->passesLeft == 0) {
          frames_.pop_back();
          continue;
        }
        --repeat->passesLeft;
        frames_.push_back(TextFrame{.pos = repeat->blockPos, .end = repeat->blockEnd, .repeated = true});
        continue;
      }
      if (state_.halted || state_.failed) {
        frames_.clear();
        return false;
      }
      const std::size_t top = frames_.size() - 1;
      const TextFrame& current = TextAt(top);
      Rest rest{current.pos, current.end};
      Trim(rest);
      if (rest.pos >= rest.end) {
        frames_.pop_back();  // the text is used up
        continue;
      }
      if (state_.statementLimit != 0 && state_.statements >= state_.statementLimit) {
        state_.lastStatement.reset();
        Report(Diagnostic::StatementLimit);
        frames_.clear();
        return false;
      }
      ++state_.statements;
      remember_ = current.repeated;
      ExecuteStatement(top, rest);
      state_.lastStatement->read.end = ReadEnd();
      return true;
    }
  }

 private:
  friend class TextReaders<Machine>;

  // Text executed statement by statement: the whole program, one pass of a
  // repeat block, or the chosen block of an if.
  struct TextFrame {
    int pos;
    int end;
    // Runs again and again inside a repeat: worth remembering what its
    // statements and formulas are.
    bool repeated;
  };
  // A repeat statement under way: its block and the passes still to run.
  // Each pass pushes the block as a TextFrame above it.
  struct RepeatFrame {
    int blockPos;
    int blockEnd;
    qint64 passesLeft;
  };
  using Frame = std::variant<TextFrame, RepeatFrame>;

  // A formula in text that runs again and again: the outcome of one
  // without letters, else its compiled form.
  struct RememberedFormula {
    std::optional<FormulaOutcome> constant;
    CompiledFormula compiled;
  };

  // The first word of a statement: where it ends and which command it is.
  struct Statement {
    int wordEnd;
    Command command;
    // Assignments: the name, and the variable it named when last run.
    QString name;
    VariableStore::Handle variable;
  };

  TextFrame& TextAt(std::size_t frame) { return std::get<TextFrame>(frames_[frame]); }

  // ----- reports -----

  void Report(Diagnostic diagnostic) {
    Reported(diagnostic);
    host_.AddReport({diagnostic, host_.UiLanguage(), std::nullopt});
  }
  void Report(Diagnostic diagnostic, const QString& quoted) {
    Reported(diagnostic);
    host_.AddReport({diagnostic, host_.UiLanguage(), quoted});
  }
  void Report(Diagnostic diagnostic, int from, int to) { Report(diagnostic, Copy(from, to)); }
  void Reported(Diagnostic diagnostic) {
    if (diagnostic != Diagnostic::NotWrittenCorrectly) state_.failed = true;
    if (state_.lastStatement) state_.lastStatement->reported = true;
  }

  // ----- formulas -----

  // The formula at [from, to) of the program text.
  FormulaOutcome Evaluate(int from, int to) {
    const QStringView formula = View(from, to);
    if (!remember_) return FormulaOutcome::Of(EvaluateExpression(formula, variables_));
    auto [it, added] = formulas_.try_emplace(PositionKey({from, to}));
    RememberedFormula& remembered = it->second;
    if (added && std::none_of(formula.begin(), formula.end(), [](QChar c) { return c.isLetter(); }))
      remembered.constant = FormulaOutcome::Of(EvaluateExpression(formula, variables_));
    if (remembered.constant) return *remembered.constant;
    return FormulaOutcome::Of(remembered.compiled.Evaluate(formula, variables_));
  }

  static bool Holds(QStringView op, qint32 left, qint32 right) {
    if (op == u"<=") return left <= right;
    if (op == u">=") return left >= right;
    if (op == u"<>") return left != right;
    if (op == u"<") return left < right;
    if (op == u">") return left > right;
    return left == right;
  }

  // ----- statements -----

  // The statement at the front of the current text [whole.pos, whole.end),
  // read afresh or taken from statements_.
  Statement& StatementAt(const Rest& whole) {
    const quint64 key = PositionKey({whole.pos, whole.end});
    if (remember_) {
      auto it = statements_.find(key);
      if (it != statements_.end()) return it->second;
    }
    const int wordEnd = FirstBlank(whole);
    Statement statement{wordEnd, FindCommand(View(whole.pos, wordEnd)), {}, {}};
    if (!remember_) return scratch_ = std::move(statement);
    return statements_.emplace(key, std::move(statement)).first->second;
  }

  void Continue(std::size_t frame, const Rest& rest) {
    TextFrame& text = TextAt(frame);
    text.pos = rest.pos;
    text.end = rest.end;
  }
  void PushText(int from, int to) { frames_.push_back(TextFrame{.pos = from, .end = to, .repeated = remember_}); }

  void ExecuteStatement(std::size_t frame, Rest whole) {
    Statement& statement = StatementAt(whole);
    const TextRange word{whole.pos, statement.wordEnd};
    state_.lastStatement = StatementSpan{.word = word, .read = word, .command = statement.command, .reported = false};
    StartStatement(statement.wordEnd);
    host_.StatementStarting(StatementStart{.word = word, .command = statement.command, .program = program_});
    Rest rest = whole;
    const StatementParts parts = ReadStatement(statement.command, whole, statement.wordEnd, rest);
    using enum Command;
    switch (statement.command) {
      case kForward: turtle_.Forward(parts.numbers[0]); break;
      case kBackward: turtle_.Backward(parts.numbers[0]); break;
      case kRight: turtle_.TurnRight(parts.numbers[0]); break;
      case kLeft: turtle_.TurnLeft(parts.numbers[0]); break;
      case kPenUp: turtle_.SetPenDown(false); break;
      case kPenDown: turtle_.SetPenDown(true); break;
      case kPenWidth: turtle_.SetPenWidth(parts.numbers[0]); break;
      case kPenColor: turtle_.SetPenColor(parts.numbers[0]); break;
      case kClean: turtle_.ClearCanvas(); break;
      case kHome: {
        const bool wasVisible = turtle_.Visible();
        turtle_.TurtleHome();
        if (!wasVisible) host_.TurtleVisibilityChanged(true);
        break;
      }
      case kGo: turtle_.TurtleGo(parts.numbers[0], parts.numbers[1]); break;
      case kWrite: turtle_.TurtleWrite(parts.text); break;
      case kRepeat: {
        const auto [from, to] = parts.block;
        Continue(frame, rest);
        // Passes over an empty block change nothing; they are not run.
        if (parts.numbers[0] > 0 && from < to)
          frames_.push_back(RepeatFrame{.blockPos = from, .blockEnd = to, .passesLeft = parts.numbers[0]});
        return;
      }
      case kHideTurtle:
      case kShowTurtle: {
        const bool visible = statement.command == kShowTurtle;
        turtle_.SetVisible(visible);
        host_.TurtleVisibilityChanged(visible);
        break;
      }
      case kVariable: DeclareVariable(Copy(parts.name.first, parts.name.second)); break;
      case kTextSize: turtle_.SetTextSize(parts.numbers[0]); break;
      case kIf:
        Continue(frame, rest);
        If(parts);
        return;
      case kMusic: PlayMelodyCommand(Copy(parts.name.first, parts.name.second), parts.numbers[0]); break;
      case kMusicStop: host_.Music().Stop(); break;
      case kWait: host_.Wait(int(quint32(parts.numbers[0]) & 0xFFFFu)); break;
      case kElse:
      case kNotACommand:
        if (parts.form == StatementParts::Form::kMistake) {
          frames_.pop_back();
          Report(Diagnostic::NotWrittenCorrectly, whole.pos, statement.wordEnd);
          return;
        }
        if (statement.name.isNull()) statement.name = Copy(parts.name.first, parts.name.second);
        AssignVariable(statement, parts.numbers[0]);
        break;
    }
    Continue(frame, rest);
  }

  void AssignVariable(Statement& statement, qint32 value) {
    if (!variables_.Valid(statement.variable)) statement.variable = variables_.Find(statement.name);
    if (!variables_.Valid(statement.variable)) {
      Report(Diagnostic::VariableNotDeclared, statement.name);
      return;
    }
    variables_.Assign(statement.variable, value);
  }

  void DeclareVariable(const QString& name) {
    if (name.isEmpty() || !IsNameLetter(name[0].unicode()))
      Report(Diagnostic::NameMustBeginWithLetter, name);
    else if (!std::all_of(name.begin(), name.end(), [](QChar c) { return IsNameCharacter(c.unicode()); }))
      Report(Diagnostic::NameBadCharacters, name);
    else if (IsReserved(FindCommand(name)))
      Report(Diagnostic::NameIsReservedWord, name);
    else if (variables_.FindVariable(name))
      Report(Diagnostic::VariableRedeclared, name);
    else
      variables_.Declare(name);
  }

  // The block the condition chooses; none when it cannot be decided.
  void If(const StatementParts& parts) {
    if (parts.left.op.isEmpty()) return;
    const auto block = Holds(parts.left.op, parts.left.value, parts.right) ? parts.block : parts.elseBlock;
    PushText(block.first, block.second);
  }

  void PlayMelodyCommand(const QString& name, qint32 tempo) {
    if (name.trimmed().isEmpty()) {
      Report(Diagnostic::MelodyNameMissing);
      return;
    }
    MusicPort& music = host_.Music();
    const QString path = music.MelodyPath(name);
    if (!MelodyFileExists(path)) {
      Report(Diagnostic::FileNotExists, name);
      return;
    }
    music.Play(path, tempo);
  }

  const ProgramText& program_;
  Turtle& turtle_;
  EngineHost& host_;
  VariableStore& variables_;
  RunState& state_;
  std::vector<Frame> frames_;

  // The program text does not change during a run, so a range of it reads
  // the same every time, except for the variables a formula names. In text
  // that runs again and again (remember_, set from the frame being run) two
  // things are therefore kept, each keyed by PositionKey of its range:
  // - statements_: for the trimmed current text, where its first word ends
  //   and which command it is (the end of the text is part of the key, as
  //   it bounds the word); for an assignment also the name before the "="
  //   and a handle to that variable, which the store invalidates with every
  //   declaration and clearing, so the variable is looked up again then;
  // - formulas_: for a formula without letters, which names no variable and
  //   no function and so depends on its characters alone, its outcome; for
  //   any other its compiled form.
  // Text that runs once is read afresh (into scratch_): remembering it would
  // only cost memory.
  bool remember_ = false;
  std::unordered_map<quint64, Statement> statements_;
  Statement scratch_;
  std::unordered_map<quint64, RememberedFormula> formulas_;
};

Interpreter::Interpreter(Turtle& turtle, EngineHost& host) : turtle_(turtle), host_(host) {}
Interpreter::~Interpreter() = default;

void Interpreter::Start(const QStringList& codeLines) { Start(BuildProgramText(codeLines)); }

void Interpreter::Start(ProgramText program) {
  variables_.Clear();
  state_.failed = false;
  state_.halted = false;
  state_.statements = 0;
  state_.lastStatement.reset();
  // The machine of an earlier run reads the old text: it goes first.
  machine_.reset();
  program_ = std::move(program);
  machine_ = std::make_unique<Machine>(program_, turtle_, host_, variables_, state_);
}

bool Interpreter::Step() {
  if (!machine_) return false;
  if (machine_->Step()) return true;
  machine_.reset();
  state_.halted = true;
  return false;
}

void Interpreter::Run(const QStringList& codeLines) {
  Start(codeLines);
  while (Step()) {
  }
}

void Interpreter::Stop() {
  state_.halted = true;
  host_.Music().Stop();
}

bool Interpreter::Running() const { return machine_ != nullptr; }

}  // namespace telvaro
