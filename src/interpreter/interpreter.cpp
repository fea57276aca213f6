#include "interpreter/interpreter.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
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
    frames_.push_back(TextFrame{.pos = 0, .end = int(text_.size()), .repeated = false, .slot = kNoSlot});
  }

  // In line in Interpreter::Step, its only caller, so that a statement
  // costs one call from the host, not two.
  [[gnu::always_inline]] bool Step() {
    for (;;) {
      if (frames_.empty()) return false;
      if (state_.halted || state_.failed) {
        frames_.clear();
        return false;
      }
      TextFrame& current = frames_.back();
      Rest rest{current.pos, current.end};
      remember_ = current.repeated;
      int decoded = kUnknown;
      if (current.slot != kNoSlot) {
        decoded = slots_[std::size_t(current.slot)];
        if (decoded == kUnknown) {
          Trim(rest);
          decoded = rest.pos < rest.end ? Decode(rest) : kEnd;
          slots_[std::size_t(current.slot)] = decoded;
        }
        if (decoded == kEnd) {
          TextUsedUp(current);
          continue;
        }
      }
      if (decoded < 0) {
        Trim(rest);
        if (rest.pos >= rest.end) {
          TextUsedUp(current);
          continue;
        }
      }
      if (state_.statementLimit != 0 && state_.statements >= state_.statementLimit) {
        state_.lastStatement.reset();
        Report(Diagnostic::StatementLimit);
        frames_.clear();
        return false;
      }
      ++state_.statements;
      const std::size_t top = frames_.size() - 1;
      if (decoded >= 0)
        Replay(top, std::size_t(decoded));
      else
        ExecuteStatement(top, rest);
      state_.lastStatement->read.end = ReadEnd();
      return true;
    }
  }

 private:
  friend class TextReaders<Machine>;

  // Slots and what they hold besides the index of a decoded statement.
  static constexpr int kNoSlot = -1;   // a frame whose statements are read afresh
  static constexpr int kUnknown = -1;  // not decoded yet
  static constexpr int kEnd = -2;      // nothing but blanks left
  static constexpr int kReadAfresh = -3;  // a statement the readers read each time
  // Beyond this many, the statements of repeated text are read afresh: a
  // decoded statement takes a few hundred bytes, where its text takes tens,
  // and a block that long is rare enough to run at the pace of straight
  // text rather than to multiply its program's memory.
  static constexpr std::size_t kMostDecoded = std::size_t(1) << 15;

  // Text executed statement by statement: the whole program, the passes of
  // a repeat block, or the chosen block of an if.
  struct TextFrame {
    int pos;
    int end;
    // Runs again and again inside a repeat: worth remembering what its
    // statements and formulas are.
    bool repeated;
    // In repeated text, the slot that holds the statement decoded at pos.
    int slot;
    // A repeat's block starts its next pass in the same frame when this
    // one is used up, so that a pass costs no frame of its own.
    qint64 passesLeft = 0;
    int blockPos = 0;
    int blockEnd = 0;
    int blockSlot = kNoSlot;
  };

  // A formula in text that runs again and again: the outcome of one
  // without letters, else its compiled form.
  struct RememberedFormula {
    std::optional<FormulaOutcome> constant;
    CompiledFormula compiled;
  };

  // An assignment's name, and the variable it named when last run.
  struct Assignment {
    QString name;
    VariableStore::Handle variable;
  };

  // One step of reading a statement that depends on more than the text: a
  // formula evaluated, or a report the readers made.
  struct Event {
    enum class Kind : quint8 { kFormula, kReport };
    // Where a formula's value goes.
    enum class Into : quint8 { kFirstNumber, kSecondNumber, kConditionLeft, kConditionRight, kText };
    Kind kind;
    Into into;
    Diagnostic diagnostic;
    int from;
    int to;
    RememberedFormula* formula;
  };
  static constexpr std::size_t kMostEvents = 4;

  // Where the text after a statement and its blocks find their decoded
  // statements; kNoSlot where they are read afresh.
  struct Links {
    int next = kNoSlot;
    int block = kNoSlot;
    int elseBlock = kNoSlot;
  };

  // A statement as the readers read it. One of repeated text is decoded:
  // read once as it reads when every formula has a value, which is all the
  // readers ask of a formula, so it reads alike every time that holds, and
  // running it again is evaluating its formulas and making its reports in
  // the order the readers would (its events; a formula without letters that
  // has a value and is not flagged is not even that, its value is written
  // in once). A formula without a value sends the statement back to the
  // readers (and ends the run).
  struct Decoded {
    int pos;
    int wordEnd;
    int readEnd;
    Command command;
    // The values of the run in progress are written into it.
    StatementParts parts;
    // The current text after the statement.
    Rest after;
    std::array<Event, kMostEvents> events;
    quint8 eventCount = 0;
    // Some of its events are reports.
    bool reportsWhenRead = false;
    Links links;
    Assignment assignment;
  };

  TextFrame& TextAt(std::size_t frame) { return frames_[frame]; }

  // The next pass of a repeat's block, or else the frame is done.
  void TextUsedUp(TextFrame& text) {
    if (text.passesLeft == 0) {
      frames_.pop_back();
      return;
    }
    --text.passesLeft;
    text.pos = text.blockPos;
    text.end = text.blockEnd;
    text.slot = text.blockSlot;
  }

  int NewSlot(int content) {
    slots_.push_back(content);
    return int(slots_.size() - 1);
  }

  // ----- reports -----

  void Report(Diagnostic diagnostic) {
    if (decoding_) return Note({Event::Kind::kReport, {}, diagnostic, 0, 0, nullptr});
    Reported(diagnostic);
    host_.AddReport({diagnostic, host_.UiLanguage(), std::nullopt});
  }
  void Report(Diagnostic diagnostic, const QString& quoted) {
    Reported(diagnostic);
    host_.AddReport({diagnostic, host_.UiLanguage(), quoted});
  }
  void Report(Diagnostic diagnostic, int from, int to) {
    // Only a formula without a value or flagged quotes its text, which a
    // decoded statement evaluates itself.
    if (decoding_) {
      decodable_ = false;
      return;
    }
    Report(diagnostic, Copy(from, to));
  }
  void Reported(Diagnostic diagnostic) {
    if (diagnostic != Diagnostic::NotWrittenCorrectly) state_.failed = true;
    if (state_.lastStatement) state_.lastStatement->reported = true;
  }
  void Note(const Event& event) {
    std::array<Event, kMostEvents>& events = decoding_->events;
    if (decoding_->eventCount == events.size()) {
      decodable_ = false;
      return;
    }
    events[decoding_->eventCount++] = event;
  }

  // ----- formulas -----

  // The formula at [from, to) of the program text.
  FormulaOutcome Evaluate(int from, int to) {
    if (decoding_) {
      // A value that tells, once the statement is read, where it went.
      Note({Event::Kind::kFormula, {}, {}, from, to, nullptr});
      return {decoding_->eventCount, false};
    }
    if (!remember_) return FormulaOutcome::Of(EvaluateExpression(View(from, to), variables_));
    return EvaluateRemembered(Remembered(from, to), from, to);
  }
  // The formula at [from, to) as remembered, from the first time it is met.
  RememberedFormula& Remembered(int from, int to) {
    auto [it, added] = formulas_.try_emplace(PositionKey({from, to}));
    RememberedFormula& remembered = it->second;
    const QStringView formula = View(from, to);
    if (added && std::none_of(formula.begin(), formula.end(), [](QChar c) { return c.isLetter(); }))
      remembered.constant = FormulaOutcome::Of(EvaluateExpression(formula, variables_));
    return remembered;
  }
  FormulaOutcome EvaluateRemembered(RememberedFormula& remembered, int from, int to) {
    if (remembered.constant) return *remembered.constant;
    return FormulaOutcome::Of(remembered.compiled.Evaluate(View(from, to), variables_));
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

  // Reads the statement at the front of `whole` for replaying; kReadAfresh
  // when its reading has more steps than a decoded statement keeps, or when
  // there are enough decoded statements.
  int Decode(const Rest& whole) {
    if (decoded_.size() == kMostDecoded) return kReadAfresh;
    Decoded statement;
    statement.pos = whole.pos;
    statement.wordEnd = FirstBlank(whole);
    statement.command = FindCommand(View(whole.pos, statement.wordEnd));
    StartStatement(statement.wordEnd);
    decoding_ = &statement;
    decodable_ = true;
    statement.after = whole;
    statement.parts = ReadStatement(statement.command, whole, statement.wordEnd, statement.after);
    decoding_ = nullptr;
    statement.readEnd = ReadEnd();
    StatementParts& parts = statement.parts;
    // Where each value went, from the markers, before any value is written.
    for (quint8 i = 0; i < statement.eventCount; ++i) {
      Event& event = statement.events[i];
      if (event.kind != Event::Kind::kFormula) continue;
      const qint32 marker = i + 1;
      if (parts.numbers[0] == marker)
        event.into = Event::Into::kFirstNumber;
      else if (parts.numbers[1] == marker)
        event.into = Event::Into::kSecondNumber;
      else if (statement.command == Command::kIf && parts.left.value == marker)
        event.into = Event::Into::kConditionLeft;
      else if (statement.command == Command::kIf && parts.right == marker)
        event.into = Event::Into::kConditionRight;
      else if (statement.command == Command::kWrite)
        event.into = Event::Into::kText;
      else
        return kReadAfresh;
    }
    quint8 kept = 0;
    for (quint8 i = 0; i < statement.eventCount; ++i) {
      Event& event = statement.events[i];
      if (event.kind == Event::Kind::kFormula) {
        event.formula = &Remembered(event.from, event.to);
        const std::optional<FormulaOutcome>& constant = event.formula->constant;
        if (constant && constant->value && !constant->flagged) {
          Write(parts, event.into, *constant);
          continue;
        }
      }
      statement.reportsWhenRead |= event.kind == Event::Kind::kReport;
      statement.events[kept++] = event;
    }
    statement.eventCount = kept;
    if (!decodable_) return kReadAfresh;
    Rest next = statement.after;
    Trim(next);
    statement.links.next = NewSlot(next.pos < next.end ? kUnknown : kEnd);
    if (statement.command == Command::kRepeat || statement.command == Command::kIf)
      statement.links.block = NewSlot(kUnknown);
    if (statement.command == Command::kIf) statement.links.elseBlock = NewSlot(kUnknown);
    if (parts.form == StatementParts::Form::kAssignment)
      statement.assignment.name = Copy(parts.name.first, parts.name.second);
    decoded_.push_back(std::move(statement));
    return int(decoded_.size() - 1);
  }

  // A formula's value where the readers would have put it.
  static void Write(StatementParts& parts, Event::Into into, const FormulaOutcome& outcome) {
    switch (into) {
      case Event::Into::kFirstNumber: parts.numbers[0] = *outcome.value; break;
      case Event::Into::kSecondNumber: parts.numbers[1] = *outcome.value; break;
      case Event::Into::kConditionLeft: parts.left.value = *outcome.value; break;
      case Event::Into::kConditionRight: parts.right = *outcome.value; break;
      case Event::Into::kText: parts.text = QString::number(outcome.flagged ? 0 : *outcome.value); break;
    }
  }

  // The statement is under way: it is the last statement, and the host
  // hears of it.
  void Announce(TextRange word, Command command) {
    turtle_.RecordStatement(state_.statements, word.begin);
    state_.lastStatement = StatementSpan{.word = word, .read = word, .command = command, .reported = false};
    if (host_.HearsStatements())
      host_.StatementStarting(StatementStart{.word = word, .command = command, .program = program_});
  }

  void Replay(std::size_t frame, std::size_t index) {
    Decoded& statement = decoded_[index];
    Announce({statement.pos, statement.wordEnd}, statement.command);
    if (statement.eventCount != 0 && !ReplayReading(statement)) {
      ReadAfresh(frame, Rest{statement.pos, statement.after.end}, statement.wordEnd, statement.command);
      return;
    }
    StartStatement(statement.readEnd);
    Perform(frame, statement);
  }

  // Evaluates the formulas of a decoded statement, writing their values into
  // its parts, and then makes the reports of its reading in the order the
  // readers would. The formulas come first, so that when one has no value
  // nothing has been reported for the readers to report again: false then
  // (the parts are written afresh at every replay).
  bool ReplayReading(Decoded& statement) {
    // The statements of most loops read one formula and report nothing
    // else: its one event is then that formula.
    if (statement.eventCount == 1 && !statement.reportsWhenRead) {
      const Event& event = statement.events[0];
      const FormulaOutcome outcome = EvaluateRemembered(*event.formula, event.from, event.to);
      if (!outcome.value) return false;
      if (event.into == Event::Into::kFirstNumber)
        statement.parts.numbers[0] = *outcome.value;
      else
        Write(statement.parts, event.into, outcome);
      if (outcome.flagged) Report(Diagnostic::BadFormula, event.from, event.to);
      return true;
    }
    static_assert(kMostEvents <= 8, "a bit of `flagged` for each event");
    quint8 flagged = 0;
    for (quint8 i = 0; i < statement.eventCount; ++i) {
      const Event& event = statement.events[i];
      if (event.kind != Event::Kind::kFormula) continue;
      const FormulaOutcome outcome = EvaluateRemembered(*event.formula, event.from, event.to);
      if (!outcome.value) return false;
      flagged |= quint8(outcome.flagged) << i;
      Write(statement.parts, event.into, outcome);
    }
    if (flagged == 0 && !statement.reportsWhenRead) return true;
    for (quint8 i = 0; i < statement.eventCount; ++i) {
      const Event& event = statement.events[i];
      if (event.kind == Event::Kind::kReport)
        Report(event.diagnostic);
      else if ((flagged >> i) & 1)
        Report(Diagnostic::BadFormula, event.from, event.to);
    }
    return true;
  }

  void ExecuteStatement(std::size_t frame, const Rest& whole) {
    const int wordEnd = FirstBlank(whole);
    const Command command = FindCommand(View(whole.pos, wordEnd));
    Announce({whole.pos, wordEnd}, command);
    ReadAfresh(frame, whole, wordEnd, command);
  }

  void ReadAfresh(std::size_t frame, const Rest& whole, int wordEnd, Command command) {
    Decoded& statement = scratch_;
    statement.pos = whole.pos;
    statement.wordEnd = wordEnd;
    statement.command = command;
    statement.after = whole;
    StartStatement(wordEnd);
    statement.parts = ReadStatement(command, whole, wordEnd, statement.after);
    statement.assignment = Assignment{};
    Perform(frame, statement);
  }

  void Continue(std::size_t frame, const Rest& rest, int slot) {
    TextFrame& text = TextAt(frame);
    // After the last statement of a pass that has passes to follow, the
    // next pass starts at once, rather than in a step of its own that only
    // finds the pass used up: nothing can come in between, since a stop or
    // a limit is only looked at before a statement.
    if (slot != kNoSlot && text.passesLeft != 0 && slots_[std::size_t(slot)] == kEnd) {
      TextUsedUp(text);
      return;
    }
    text.pos = rest.pos;
    text.end = rest.end;
    text.slot = slot;
  }
  void PushText(std::pair<int, int> block, int slot) {
    frames_.push_back(TextFrame{.pos = block.first, .end = block.second, .repeated = remember_, .slot = slot});
  }

  // What the statement does, once read. An assignment, the statement of
  // most loops, is done here; a command out of line, where its many cases
  // do not make every assignment pay for their registers.
  void Perform(std::size_t frame, Decoded& statement) {
    if (statement.parts.form != StatementParts::Form::kAssignment) return PerformCommand(frame, statement);
    const StatementParts& parts = statement.parts;
    if (statement.assignment.name.isNull()) statement.assignment.name = Copy(parts.name.first, parts.name.second);
    AssignVariable(statement.assignment, parts.numbers[0]);
    Continue(frame, statement.after, statement.links.next);
  }

  [[gnu::noinline]] void PerformCommand(std::size_t frame, Decoded& statement) {
    const StatementParts& parts = statement.parts;
    const Links& links = statement.links;
    const Rest& rest = statement.after;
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
      case kHome: Home(); break;
      case kGo: turtle_.TurtleGo(parts.numbers[0], parts.numbers[1]); break;
      case kWrite: turtle_.TurtleWrite(parts.text); break;
      case kRepeat: return Repeat(frame, statement);
      case kHideTurtle: SetVisible(false); break;
      case kShowTurtle: SetVisible(true); break;
      case kVariable: DeclareVariable(parts); break;
      case kTextSize: turtle_.SetTextSize(parts.numbers[0]); break;
      case kIf:
        Continue(frame, rest, links.next);
        If(parts, links);
        return;
      case kMusic: PlayMelodyCommand(parts); break;
      case kMusicStop: host_.Music().Stop(); break;
      case kWait: host_.Wait(int(quint32(parts.numbers[0]) & 0xFFFFu)); break;
      case kElse:
      case kNotACommand: return Mistake(frame, statement);
    }
    Continue(frame, rest, links.next);
  }

  // The commands below are rare next to moves and turns, and kept out of
  // line so that those do not pay for the registers they take.

  [[gnu::noinline]] void Home() {
    const bool wasVisible = turtle_.Visible();
    turtle_.TurtleHome();
    if (!wasVisible) host_.TurtleVisibilityChanged(true);
  }

  [[gnu::noinline]] void SetVisible(bool visible) {
    turtle_.SetVisible(visible);
    host_.TurtleVisibilityChanged(visible);
  }

  [[gnu::noinline]] void Repeat(std::size_t frame, const Decoded& statement) {
    const StatementParts& parts = statement.parts;
    const Links& links = statement.links;
    const auto [from, to] = parts.block;
    Continue(frame, statement.after, links.next);
    // Passes over an empty block change nothing; they are not run.
    if (parts.numbers[0] <= 0 || from >= to) return;
    // The passes are repeated text: they keep their decoded statements in a
    // slot of their own when the repeat has none.
    const int blockSlot = links.block != kNoSlot                ? links.block
                          : decoded_.size() < kMostDecoded ? NewSlot(kUnknown)
                                                           : kNoSlot;
    frames_.push_back(TextFrame{.pos = from,
                                .end = to,
                                .repeated = true,
                                .slot = blockSlot,
                                .passesLeft = parts.numbers[0] - 1,
                                .blockPos = from,
                                .blockEnd = to,
                                .blockSlot = blockSlot});
  }

  // A word that begins no statement and is no assignment is a mistake,
  // which ends the current text.
  [[gnu::noinline]] void Mistake(std::size_t frame, const Decoded& statement) {
    TextUsedUp(TextAt(frame));
    Report(Diagnostic::NotWrittenCorrectly, statement.pos, statement.wordEnd);
  }

  void AssignVariable(Assignment& assignment, qint32 value) {
    if (!variables_.Valid(assignment.variable)) assignment.variable = variables_.Find(assignment.name);
    if (!variables_.Valid(assignment.variable)) {
      Report(Diagnostic::VariableNotDeclared, assignment.name);
      return;
    }
    variables_.Assign(assignment.variable, value);
  }

  [[gnu::noinline]] void DeclareVariable(const StatementParts& parts) {
    DeclareVariable(Copy(parts.name.first, parts.name.second));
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
  [[gnu::noinline]] void If(const StatementParts& parts, const Links& links) {
    if (parts.left.op.isEmpty()) return;
    if (Holds(parts.left.op, parts.left.value, parts.right))
      PushText(parts.block, links.block);
    else
      PushText(parts.elseBlock, links.elseBlock);
  }

  [[gnu::noinline]] void PlayMelodyCommand(const StatementParts& parts) {
    PlayMelodyCommand(Copy(parts.name.first, parts.name.second), parts.numbers[0]);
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
  std::vector<TextFrame> frames_;

  // The program text does not change during a run, so a range of it reads
  // the same every time, except for the variables a formula names. Text
  // that runs again and again (repeated frames) is therefore read once:
  // - decoded_: its statements, each decoded once; slots_ hold the index
  //   of the decoded statement that stands at a place of such text (the
  //   front of a block, the text after a statement), so that running it
  //   again follows them without looking anything up. An assignment also
  //   keeps a handle to its variable, which the store invalidates with
  //   every declaration and clearing, so the variable is looked up again
  //   then;
  // - formulas_ (remember_, set from the frame being run), keyed by
  //   PositionKey of the formula's range: for a formula without letters,
  //   which names no variable and no function and so depends on its
  //   characters alone, its outcome; for any other its compiled form. A
  //   decoded statement holds its formulas' entries (the map's nodes stay
  //   where they are).
  // Text that runs once is read afresh (scratch_): remembering it would
  // only cost memory.
  bool remember_ = false;
  std::vector<Decoded> decoded_;
  std::vector<int> slots_;
  Decoded* decoding_ = nullptr;
  bool decodable_ = true;
  Decoded scratch_;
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
  turtle_.StartRecord();
}

bool Interpreter::Step() {
  if (!machine_) return false;
  if (machine_->Step()) return true;
  machine_.reset();
  state_.halted = true;
  turtle_.EndRecord();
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
