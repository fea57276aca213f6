#include "interpreter/interpreter.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "interpreter/diagnostics.h"
#include "interpreter/keywords.h"
#include "interpreter/program_text.h"
#include "music/melody.h"
#include "turtle/turtle.h"

namespace telvaro {
namespace {

// The commands from forward to variable cannot name a variable; the later
// ones can.
bool IsReservedWord(QStringView name) {
  const Command command = FindCommand(name);
  return command >= Command::kForward && command <= Command::kVariable;
}

// Positions of one character (or two-character operator) in the program
// text, ascending, so that "the first X in the rest" is a binary search
// instead of a scan over the rest of the program.
class PositionIndex {
 public:
  void Add(int position) { positions_.push_back(position); }
  // The first position >= from, or INT_MAX.
  int NextFrom(int from) const {
    auto it = std::lower_bound(positions_.begin(), positions_.end(), from);
    return it == positions_.end() ? INT_MAX : *it;
  }

 private:
  std::vector<int> positions_;
};

}  // namespace

// The part of the program text that a reader works on: [pos, end). Readers
// trim it and take their argument from its front; the one blank that every
// reader appends after trimming is the position `end` itself.
struct Rest {
  int pos;
  int end;
};

class Interpreter::Machine {
 public:
  Machine(QString text, Turtle& turtle, EngineHost& host, VariableStore& variables, RunState& state)
      : turtle_(turtle),
        host_(host),
        variables_(variables),
        state_(state),
        text_(std::move(text)),
        chars_(text_.constData()) {
    Index();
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
      host_.ProcessPendingEvents();
      const TextFrame& current = TextAt(top);
      Rest rest{current.pos, current.end};
      Trim(rest);
      if (rest.pos >= rest.end) {
        frames_.pop_back();  // the text is used up
        continue;
      }
      if (state_.statementLimit != 0 && state_.statements >= state_.statementLimit) {
        Report(Diagnostic::StatementLimit);
        frames_.clear();
        return false;
      }
      ++state_.statements;
      remember_ = current.repeated;
      ExecuteStatement(top, rest);
      return true;
    }
  }

 private:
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

  // The first word of a statement: where it ends and which command it is.
  struct Statement {
    int wordEnd;
    Command command;
    // Assignments: the name, and the variable it named when last run.
    QString name;
    VariableStore::Handle variable;
  };

  // ----- the program text and its indexes -----

  void Index() {
    std::vector<int> openStack;
    const int size = int(text_.size());
    matchOf_.reserve(64);
    for (int i = 0; i < size; ++i) {
      switch (chars_[i].unicode()) {
        case u'[':
          opens_.Add(i);
          openStack.push_back(i);
          break;
        case u']':
          closes_.Add(i);
          if (!openStack.empty()) {
            matchOf_[openStack.back()] = i;
            openStack.pop_back();
          }
          break;
        case u'=': equals_.Add(i); break;
        case u'"': quotes_.Add(i); break;
        case u',': commas_.Add(i); break;
        case u'<':
          less_.Add(i);
          if (i + 1 < size && chars_[i + 1] == u'=') lessEqual_.Add(i);
          if (i + 1 < size && chars_[i + 1] == u'>') notEqual_.Add(i);
          break;
        case u'>':
          greater_.Add(i);
          if (i + 1 < size && chars_[i + 1] == u'=') greaterEqual_.Add(i);
          break;
        default: break;
      }
    }
  }

  // One number for a range of the program text, to remember things by.
  static quint64 PositionKey(int from, int to) { return (quint64(quint32(from)) << 32) | quint32(to); }
  QStringView View(int from, int to) const { return QStringView(chars_ + from, to - from); }
  QString Copy(int from, int to) const { return QString(chars_ + from, to - from); }

  void Trim(Rest& rest) const {
    while (rest.pos < rest.end && IsBlankOrControl(chars_[rest.pos])) ++rest.pos;
    while (rest.end > rest.pos && IsBlankOrControl(chars_[rest.end - 1])) --rest.end;
  }
  // Trimmed bounds of [from, to).
  std::pair<int, int> Trimmed(int from, int to) const {
    Rest range{from, to};
    Trim(range);
    return {range.pos, range.end};
  }
  // First blank at or after the front of the rest, or the appended blank.
  int FirstBlank(const Rest& rest) const {
    int blank = rest.pos;
    while (blank < rest.end && chars_[blank] != u' ') ++blank;
    return blank;
  }
  // `position` when it lies in the rest, otherwise -1.
  static int Within(int position, const Rest& rest) { return position < rest.end ? position : -1; }
  // Deletes the rest up to and including position `last`.
  static void ConsumeThrough(Rest& rest, int last) { rest.pos = std::min(last + 1, rest.end); }

  TextFrame& TextAt(std::size_t frame) { return std::get<TextFrame>(frames_[frame]); }

  // ----- reports -----

  void Report(Diagnostic diagnostic) {
    if (diagnostic != Diagnostic::NotWrittenCorrectly) state_.failed = true;
    host_.AddMessage(MessageLine(diagnostic, host_.UiLanguage()));
  }
  void Report(Diagnostic diagnostic, const QString& quoted) {
    if (diagnostic != Diagnostic::NotWrittenCorrectly) state_.failed = true;
    host_.AddMessage(MessageLine(diagnostic, host_.UiLanguage(), quoted));
  }

  // ----- formulas -----

  // A formula's value rounded as every numeric argument is, or nothing when
  // the evaluation failed or the value cannot be rounded.
  struct Outcome {
    std::optional<qint32> value;
    bool flagged = false;
    static Outcome Of(const std::optional<Evaluation>& evaluation) {
      if (!evaluation) return {};
      const std::optional<qint32> rounded = RoundToInt32(evaluation->value);
      if (!rounded) return {};
      return {rounded, evaluation->error};
    }
  };

  // The formula at [from, to) of the program text.
  Outcome Evaluate(int from, int to) {
    const quint64 key = PositionKey(from, to);
    if (remember_)
      if (auto it = constants_.find(key); it != constants_.end()) return it->second;
    const QStringView formula = View(from, to);
    const Outcome outcome = Outcome::Of(EvaluateExpression(formula, variables_));
    if (remember_ && std::none_of(formula.begin(), formula.end(), [](QChar c) { return c.isLetter(); }))
      constants_.emplace(key, outcome);
    return outcome;
  }

  // The formula at [from, to), reported when it is flagged or fails: the
  // rounded value (also of a flagged formula), or nothing on a failure.
  std::optional<qint32> EvaluateReported(int from, int to) {
    const Outcome outcome = Evaluate(from, to);
    if (!outcome.value || outcome.flagged) Report(Diagnostic::BadFormula, Copy(from, to));
    return outcome.value;
  }

  // number = formula up to the next blank
  // Nothing there is a missing argument; a formula that fails stays in the
  // rest. Both give 0.
  qint32 ReadNumber(Rest& rest) {
    Trim(rest);
    const int blank = FirstBlank(rest);
    const auto [from, to] = Trimmed(rest.pos, blank);
    if (from >= to) {
      Report(Diagnostic::MissingArgument);
      return 0;
    }
    const std::optional<qint32> value = EvaluateReported(from, to);
    if (!value) return 0;
    ConsumeThrough(rest, blank);
    return *value;
  }

  // block = { character } "[" text "]"   the "]" that matches the first "["
  //       | text "]"                     when the rest holds no "["
  // Returns the trimmed text between the brackets; {0, 0} and nothing
  // consumed when the closing "]" is missing.
  std::pair<int, int> ReadBlock(Rest& rest) {
    Trim(rest);
    const int open = Within(opens_.NextFrom(rest.pos), rest);
    int close;
    if (open >= 0) {
      auto it = matchOf_.find(open);
      close = it == matchOf_.end() ? -1 : Within(it->second, rest);
    } else {
      close = Within(closes_.NextFrom(rest.pos), rest);
    }
    if (close < 0) return {0, 0};
    const auto block = Trimmed(open >= 0 ? open + 1 : rest.pos, close);
    ConsumeThrough(rest, close);
    return block;
  }

  // text = '"' { character } '"' character   written without the quotes
  //      | formula up to the next blank       its rounded value is written
  // The character after a closing quote is consumed with it. A word with a
  // quote inside is written as a quoted text is, without its first
  // character and a final quote.
  QString ReadText(Rest& rest) {
    Trim(rest);
    int tokenEnd;  // the character after the token, consumed with it
    if (rest.pos < rest.end && chars_[rest.pos] == u'"') {
      const int closingQuote = Within(quotes_.NextFrom(rest.pos + 1), rest);
      tokenEnd = closingQuote >= 0 ? closingQuote + 1 : rest.pos - 1;
    } else {
      tokenEnd = FirstBlank(rest);
    }
    const auto [from, to] = Trimmed(rest.pos, std::max(tokenEnd, rest.pos));
    const QStringView token = View(from, to);
    if (token.contains(u'"')) {
      ConsumeThrough(rest, tokenEnd);
      QStringView text = token.mid(1);
      if (text.endsWith(u'"')) text.chop(1);
      return text.toString();
    }
    // A failed formula stays in the rest; a flagged one is consumed. Both
    // write 0.
    const Outcome outcome = Evaluate(from, to);
    if (!outcome.value || outcome.flagged) Report(Diagnostic::BadFormula, Copy(from, to));
    if (!outcome.value) return QStringLiteral("0");
    ConsumeThrough(rest, tokenEnd);
    return QString::number(outcome.flagged ? 0 : *outcome.value);
  }

  // first-coordinate = formula ","
  // The second coordinate of go is a number. Without a comma the formula is
  // empty: reported, 0, and nothing consumed.
  qint32 ReadFirstCoordinate(Rest& rest) {
    Trim(rest);
    const int comma = Within(commas_.NextFrom(rest.pos), rest);
    const auto [from, to] = comma >= 0 ? Trimmed(rest.pos, comma) : std::pair{rest.pos, rest.pos};
    const std::optional<qint32> value = EvaluateReported(from, to);
    if (!value) return 0;
    ConsumeThrough(rest, comma);
    return *value;
  }

  // melody-name = { character } ","
  // Empty, and nothing consumed, when the rest holds no comma.
  QString ReadMelodyName(Rest& rest) {
    Trim(rest);
    const int comma = Within(commas_.NextFrom(rest.pos), rest);
    if (comma < 0) return {};
    const auto [from, to] = Trimmed(rest.pos, comma);
    ConsumeThrough(rest, comma);
    return Copy(from, to);
  }

  // ----- conditions -----

  struct Condition {
    qint32 value = 0;
    QStringView op;  // empty when the condition cannot be decided
  };

  // condition-left = "(" formula comparison
  // comparison = "<=" | ">=" | "<>" | "<" | ">" | "="
  // The comparison is the first of these, in this order, that occurs in the
  // rest before the first "[", wherever the others stand.
  Condition ReadConditionLeft(Rest& rest) {
    Condition condition;
    Trim(rest);
    if (rest.pos >= rest.end || chars_[rest.pos] != u'(') {
      Report(Diagnostic::OpenBracketMissing);
      return condition;
    }
    ++rest.pos;
    const int blockOpen = Within(opens_.NextFrom(rest.pos), rest);
    struct Comparison {
      QStringView text;
      const PositionIndex* index;
    };
    const Comparison comparisons[] = {{u"<=", &lessEqual_}, {u">=", &greaterEqual_}, {u"<>", &notEqual_},
                                      {u"<", &less_},       {u">", &greater_},       {u"=", &equals_}};
    // Without a comparison before the "[", the left side still ends at the
    // first "=" of the rest, if any.
    int opPos = -1;
    for (const Comparison& comparison : comparisons) {
      opPos = Within(comparison.index->NextFrom(rest.pos), rest);
      if (opPos >= 0 && blockOpen >= 0 && opPos < blockOpen) {
        condition.op = comparison.text;
        break;
      }
    }
    const auto [from, to] = opPos >= 0 ? Trimmed(rest.pos, opPos) : std::pair{rest.pos, rest.pos};
    const std::optional<qint32> value = EvaluateReported(from, to);
    if (!value) return condition;
    if (opPos >= 0) rest.pos = std::min(opPos + int(condition.op.size()), rest.end);
    condition.value = *value;
    return condition;
  }

  // condition-right = formula ")"   everything up to the block's "["
  qint32 ReadConditionRight(Rest& rest) {
    const int blockOpen = Within(opens_.NextFrom(rest.pos), rest);
    auto [from, to] = blockOpen >= 0 ? Trimmed(rest.pos, blockOpen) : std::pair{rest.pos, rest.pos};
    if (to > from && chars_[to - 1] == u')')
      --to;
    else
      Report(Diagnostic::CloseBracketMissing);
    const std::optional<qint32> value = EvaluateReported(from, to);
    if (!value) return 0;
    if (blockOpen >= 0) rest.pos = blockOpen;
    return *value;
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
    const quint64 key = PositionKey(whole.pos, whole.end);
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
    Rest rest{std::min(statement.wordEnd + 1, whole.end), whole.end};
    using enum Command;
    switch (statement.command) {
      case kForward: turtle_.Forward(ReadNumber(rest)); break;
      case kBackward: turtle_.Backward(ReadNumber(rest)); break;
      case kRight: turtle_.TurnRight(ReadNumber(rest)); break;
      case kLeft: turtle_.TurnLeft(ReadNumber(rest)); break;
      case kPenUp: turtle_.SetPenDown(false); break;
      case kPenDown: turtle_.SetPenDown(true); break;
      case kPenWidth: turtle_.SetPenWidth(ReadNumber(rest)); break;
      case kPenColor: turtle_.SetPenColor(ReadNumber(rest)); break;
      case kClean: turtle_.ClearCanvas(); break;
      case kHome: {
        const bool wasVisible = turtle_.Visible();
        turtle_.TurtleHome();
        if (!wasVisible) host_.TurtleVisibilityChanged(true);
        break;
      }
      case kGo: {
        const qint32 x = ReadFirstCoordinate(rest);
        const qint32 y = ReadNumber(rest);
        turtle_.TurtleGo(x, y);
        break;
      }
      case kWrite: turtle_.TurtleWrite(ReadText(rest)); break;
      case kRepeat: {
        const qint32 passes = ReadNumber(rest);
        const auto [from, to] = ReadBlock(rest);
        Continue(frame, rest);
        // Passes over an empty block change nothing; they are not run.
        if (passes > 0 && from < to)
          frames_.push_back(RepeatFrame{.blockPos = from, .blockEnd = to, .passesLeft = passes});
        return;
      }
      case kHideTurtle:
      case kShowTurtle: {
        const bool visible = statement.command == kShowTurtle;
        turtle_.SetVisible(visible);
        host_.TurtleVisibilityChanged(visible);
        break;
      }
      case kVariable: DeclareVariable(rest); break;
      case kTextSize: turtle_.SetTextSize(ReadNumber(rest)); break;
      case kIf: {
        If(frame, rest);
        return;
      }
      case kMusic: {
        const QString name = ReadMelodyName(rest);
        const qint32 tempo = ReadNumber(rest);
        PlayMelodyCommand(name, tempo);
        break;
      }
      case kMusicStop:
        host_.Music().Stop();
        host_.ProcessPendingEvents();
        break;
      case kWait: host_.Wait(int(quint32(ReadNumber(rest)) & 0xFFFFu)); break;
      case kElse:
      case kNotACommand:
        NotACommand(frame, whole, statement);
        return;
    }
    Continue(frame, rest);
  }

  // assignment = name "=" number
  // A word that is no command: an assignment when a "=" follows anywhere in
  // the current text, the name being everything before it; otherwise a
  // mistake that ends the current text.
  void NotACommand(std::size_t frame, const Rest& whole, Statement& statement) {
    const int equalsSign = Within(equals_.NextFrom(whole.pos), whole);
    if (equalsSign < 0) {
      frames_.pop_back();
      Report(Diagnostic::NotWrittenCorrectly, Copy(whole.pos, statement.wordEnd));
      return;
    }
    if (statement.name.isNull()) {
      const auto [from, to] = Trimmed(whole.pos, equalsSign);
      statement.name = Copy(from, to);
    }
    Rest rest{equalsSign + 1, whole.end};
    const qint32 value = ReadNumber(rest);
    AssignVariable(statement, value);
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

  // declaration = name up to the next blank
  void DeclareVariable(Rest& rest) {
    Trim(rest);
    const int blank = FirstBlank(rest);
    const auto [from, to] = Trimmed(rest.pos, blank);
    ConsumeThrough(rest, blank);
    const QString name = Copy(from, to);
    if (name.isEmpty() || !IsNameLetter(name[0].unicode()))
      Report(Diagnostic::NameMustBeginWithLetter, name);
    else if (!std::all_of(name.begin(), name.end(), [](QChar c) { return IsNameCharacter(c.unicode()); }))
      Report(Diagnostic::NameBadCharacters, name);
    else if (IsReservedWord(name))
      Report(Diagnostic::NameIsReservedWord, name);
    else if (variables_.FindVariable(name))
      Report(Diagnostic::VariableRedeclared, name);
    else
      variables_.Declare(name);
  }

  // if = condition-left condition-right block [ "else" block ]
  void If(std::size_t frame, Rest& rest) {
    const Condition left = ReadConditionLeft(rest);
    const qint32 right = ReadConditionRight(rest);
    const auto thenBlock = ReadBlock(rest);
    std::pair<int, int> elseBlock{0, 0};
    Trim(rest);
    const int wordEnd = FirstBlank(rest);
    const auto [wordFrom, wordTo] = Trimmed(rest.pos, wordEnd);
    if (FindCommand(View(wordFrom, wordTo)) == Command::kElse) {
      ConsumeThrough(rest, wordEnd);
      elseBlock = ReadBlock(rest);
    }
    Continue(frame, rest);
    if (left.op.isEmpty()) return;
    const auto block = Holds(left.op, left.value, right) ? thenBlock : elseBlock;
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

  Turtle& turtle_;
  EngineHost& host_;
  VariableStore& variables_;
  RunState& state_;
  const QString text_;
  const QChar* chars_;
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
  // - constants_: the outcome of a formula without letters, which names no
  //   variable and no function and so depends on its characters alone.
  // Text that runs once is read afresh (into scratch_): remembering it would
  // only cost memory.
  bool remember_ = false;
  std::unordered_map<quint64, Statement> statements_;
  Statement scratch_;
  std::unordered_map<quint64, Outcome> constants_;
  // The "]" that matches each "[", and where the characters the readers
  // look for stand, found once for the whole text.
  std::unordered_map<int, int> matchOf_;
  PositionIndex opens_, closes_, equals_, quotes_, commas_;
  PositionIndex less_, greater_, lessEqual_, greaterEqual_, notEqual_;
};

Interpreter::Interpreter(Turtle& turtle, EngineHost& host) : turtle_(turtle), host_(host) {}
Interpreter::~Interpreter() = default;

void Interpreter::Start(const QStringList& codeLines) {
  variables_.Clear();
  state_.failed = false;
  state_.halted = false;
  state_.statements = 0;
  machine_ = std::make_unique<Machine>(BuildProgramText(codeLines), turtle_, host_, variables_, state_);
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
