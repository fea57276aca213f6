#include "interpreter/interpreter.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

#include "interpreter/diagnostics.h"
#include "interpreter/keywords.h"
#include "music/melody.h"
#include "turtle/turtle.h"

namespace telvaro {
namespace {

bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }

bool IsReservedWord(QStringView name) {
  const int n = FindCommand(name);
  return n >= kForward && n <= kVariable;
}

// Positions of one character (or two-character operator) in the program
// text, ascending, so that "the first X in the rest" is a binary search
// instead of a scan over the rest of the program.
class PositionIndex {
 public:
  void Add(int p) { positions_.push_back(p); }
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
  Machine(Interpreter& owner, QString text) : in_(owner), text_(std::move(text)), t_(text_.constData()) {
    Index();
    frames_.push_back(Frame{0, int(text_.size()), 0, 0, 0, false, false});
  }

  bool Done() const { return frames_.empty(); }

  bool Step() {
    for (;;) {
      if (frames_.empty()) return false;
      const std::size_t top = frames_.size() - 1;
      if (frames_[top].repeat) {
        Frame& r = frames_[top];
        // Passes after Stop or an error would return at once; they end here.
        if (in_.halted_ || in_.failed_ || r.remaining == 0) {
          frames_.pop_back();
          continue;
        }
        --r.remaining;
        frames_.push_back(Frame{r.blockPos, r.blockEnd, 0, 0, 0, false, true});
        continue;
      }
      if (in_.halted_ || in_.failed_) {
        frames_.clear();
        return false;
      }
      in_.host_.ProcessPendingEvents();
      Rest rest{frames_[top].pos, frames_[top].end};
      Trim(rest);
      if (rest.pos >= rest.end) {
        frames_.pop_back();  // the text is used up
        continue;
      }
      if (in_.statementLimit_ != 0 && in_.statements_ >= in_.statementLimit_) {
        Report(Diagnostic::StatementLimit);
        frames_.clear();
        return false;
      }
      ++in_.statements_;
      remember_ = frames_[top].repeated;
      ExecuteStatement(top, rest);
      return true;
    }
  }

 private:
  struct Frame {
    int pos;
    int end;
    int blockPos;  // repeat frames: the block and the passes still to run
    int blockEnd;
    qint64 remaining;
    bool repeat;
    // Runs again and again inside a repeat: worth remembering what its
    // statements and formulas are.
    bool repeated;
  };
  struct Statement {
    int wordEnd;
    int command;
    // Assignments: the name, and the variable it named when last run.
    QString name;
    VariableStore::Handle variable;
  };

  // ----- the program text and its indexes -----

  void Index() {
    std::vector<int> openStack;
    const int n = int(text_.size());
    matchOf_.reserve(64);
    for (int i = 0; i < n; ++i) {
      switch (t_[i].unicode()) {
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
          if (i + 1 < n && t_[i + 1] == u'=') lessEqual_.Add(i);
          if (i + 1 < n && t_[i + 1] == u'>') notEqual_.Add(i);
          break;
        case u'>':
          greater_.Add(i);
          if (i + 1 < n && t_[i + 1] == u'=') greaterEqual_.Add(i);
          break;
        default: break;
      }
    }
  }

  // One number for a range of the program text, to remember things by.
  static quint64 PositionKey(int from, int to) { return (quint64(quint32(from)) << 32) | quint32(to); }
  QStringView View(int from, int to) const { return QStringView(t_ + from, to - from); }
  QString Copy(int from, int to) const { return QString(t_ + from, to - from); }

  void Trim(Rest& r) const {
    while (r.pos < r.end && IsBlankOrControl(t_[r.pos])) ++r.pos;
    while (r.end > r.pos && IsBlankOrControl(t_[r.end - 1])) --r.end;
  }
  // Trimmed bounds of [from, to).
  std::pair<int, int> Trimmed(int from, int to) const {
    Rest r{from, to};
    Trim(r);
    return {r.pos, r.end};
  }
  // First blank at or after `from` in the rest, or the appended blank.
  int FirstBlank(const Rest& r) const {
    int p = r.pos;
    while (p < r.end && t_[p] != u' ') ++p;
    return p;
  }
  static int Within(int p, const Rest& r) { return p < r.end ? p : -1; }
  // Deletes the rest up to and including position `last`.
  static void ConsumeThrough(Rest& r, int last) { r.pos = std::min(last + 1, r.end); }

  // ----- reports -----

  void Report(Diagnostic d) {
    if (d != Diagnostic::NotWrittenCorrectly) in_.failed_ = true;
    in_.host_.AddMessage(MessageLine(d, in_.host_.UiLanguage()));
  }
  void Report(Diagnostic d, const QString& quoted) {
    if (d != Diagnostic::NotWrittenCorrectly) in_.failed_ = true;
    in_.host_.AddMessage(MessageLine(d, in_.host_.UiLanguage(), quoted));
  }

  // ----- formulas -----

  // A formula's value rounded as every numeric argument is, or nothing when
  // the evaluation failed or the value cannot be rounded.
  struct Outcome {
    std::optional<qint32> value;
    bool flagged = false;
    static Outcome Of(const std::optional<Evaluation>& e) {
      if (!e) return {};
      const std::optional<qint32> r = RoundToInt32(e->value);
      if (!r) return {};
      return {r, e->error};
    }
  };

  // The formula at [from, to) of the program text. A formula without letters
  // names no variable, so inside a repeated block its outcome is worked out
  // once.
  Outcome Evaluate(int from, int to) {
    const quint64 key = PositionKey(from, to);
    if (remember_)
      if (auto it = constants_.find(key); it != constants_.end()) return it->second;
    const QStringView formula = View(from, to);
    const Outcome o = Outcome::Of(EvaluateExpression(formula, in_.variables_));
    if (remember_ && std::none_of(formula.begin(), formula.end(), [](QChar c) { return c.isLetter(); }))
      constants_.emplace(key, o);
    return o;
  }

  // The formula at [from, to), reported when it is flagged or fails: the
  // rounded value (also of a flagged formula), or nothing on a failure.
  std::optional<qint32> EvaluateReported(int from, int to) {
    const Outcome o = Evaluate(from, to);
    if (!o.value || o.flagged) Report(Diagnostic::BadFormula, Copy(from, to));
    return o.value;
  }

  // ReadNumber: one formula word.
  qint32 ReadNumber(Rest& rest) {
    Trim(rest);
    const int p = FirstBlank(rest);
    const auto [from, to] = Trimmed(rest.pos, p);
    if (from >= to) {
      Report(Diagnostic::MissingArgument);
      return 0;
    }
    const std::optional<qint32> r = EvaluateReported(from, to);
    if (!r) return 0;
    ConsumeThrough(rest, p);
    return *r;
  }

  // ReadBlock: the text between "[" and its matching "]", trimmed.
  std::pair<int, int> ReadBlock(Rest& rest) {
    Trim(rest);
    const int open = Within(opens_.NextFrom(rest.pos), rest);
    int close;
    if (open >= 0) {
      auto it = matchOf_.find(open);
      close = it == matchOf_.end() ? -1 : Within(it->second, rest);
    } else {
      // Without "[" the first "]" of the rest closes the block.
      close = Within(closes_.NextFrom(rest.pos), rest);
    }
    if (close < 0) return {0, 0};
    const auto block = Trimmed(open >= 0 ? open + 1 : rest.pos, close);
    ConsumeThrough(rest, close);
    return block;
  }

  // ReadText: a quoted text, or a formula whose rounded value is written.
  QString ReadText(Rest& rest) {
    Trim(rest);
    int e;  // the character after the token, consumed with it
    if (rest.pos < rest.end && t_[rest.pos] == u'"') {
      const int q = Within(quotes_.NextFrom(rest.pos + 1), rest);
      e = q >= 0 ? q + 1 : rest.pos - 1;
    } else {
      e = FirstBlank(rest);
    }
    const auto [from, to] = Trimmed(rest.pos, std::max(e, rest.pos));
    const QStringView token = View(from, to);
    if (token.contains(u'"')) {
      ConsumeThrough(rest, e);
      QStringView text = token.mid(1);
      if (text.endsWith(u'"')) text.chop(1);
      return text.toString();
    }
    // A failed formula stays in the rest; a flagged one is consumed. Both
    // write 0.
    const Outcome o = Evaluate(from, to);
    if (!o.value || o.flagged) Report(Diagnostic::BadFormula, Copy(from, to));
    if (!o.value) return QStringLiteral("0");
    ConsumeThrough(rest, e);
    return QString::number(o.flagged ? 0 : *o.value);
  }

  // ReadFirstCoordinate: the first coordinate of go ends at a comma.
  qint32 ReadFirstCoordinate(Rest& rest) {
    Trim(rest);
    const int comma = Within(commas_.NextFrom(rest.pos), rest);
    const auto [from, to] = comma >= 0 ? Trimmed(rest.pos, comma) : std::pair{rest.pos, rest.pos};
    const std::optional<qint32> r = EvaluateReported(from, to);
    if (!r) return 0;
    ConsumeThrough(rest, comma);
    return *r;
  }

  // ReadMelodyName: everything before the first comma of the rest.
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
    QStringView op;
  };

  Condition ReadConditionLeft(Rest& rest) {
    Condition c;
    Trim(rest);
    if (rest.pos >= rest.end || t_[rest.pos] != u'(') {
      Report(Diagnostic::OpenBracketMissing);
      return c;
    }
    ++rest.pos;
    const int lb = Within(opens_.NextFrom(rest.pos), rest);
    struct Op {
      QStringView text;
      const PositionIndex* index;
    };
    const Op ops[] = {{u"<=", &lessEqual_}, {u">=", &greaterEqual_}, {u"<>", &notEqual_},
                      {u"<", &less_},       {u">", &greater_},       {u"=", &equals_}};
    int b = -1;
    for (const Op& op : ops) {
      b = Within(op.index->NextFrom(rest.pos), rest);
      if (b >= 0 && lb >= 0 && b < lb) {
        c.op = op.text;
        break;
      }
    }
    const auto [from, to] = b >= 0 ? Trimmed(rest.pos, b) : std::pair{rest.pos, rest.pos};
    const std::optional<qint32> r = EvaluateReported(from, to);
    if (!r) return c;
    if (b >= 0) rest.pos = std::min(b + int(c.op.size()), rest.end);
    c.value = *r;
    return c;
  }

  qint32 ReadConditionRight(Rest& rest) {
    const int lb = Within(opens_.NextFrom(rest.pos), rest);
    auto [from, to] = lb >= 0 ? Trimmed(rest.pos, lb) : std::pair{rest.pos, rest.pos};
    if (to > from && t_[to - 1] == u')')
      --to;
    else
      Report(Diagnostic::CloseBracketMissing);
    const std::optional<qint32> r = EvaluateReported(from, to);
    if (!r) return 0;
    if (lb >= 0) rest.pos = lb;
    return *r;
  }

  static bool Holds(QStringView op, qint32 c, qint32 d) {
    if (op == u"<=") return c <= d;
    if (op == u">=") return c >= d;
    if (op == u"<>") return c != d;
    if (op == u"<") return c < d;
    if (op == u">") return c > d;
    return c == d;
  }

  // ----- statements -----

  // What a statement's first word is does not change during a run; loops
  // find it here instead of reading the word again. The key includes the end
  // of the current text, which bounds the word.
  Statement& StatementAt(const Rest& whole) {
    const quint64 key = PositionKey(whole.pos, whole.end);
    if (remember_) {
      auto it = statements_.find(key);
      if (it != statements_.end()) return it->second;
    }
    const int wordEnd = FirstBlank(whole);
    Statement s{wordEnd, FindCommand(View(whole.pos, wordEnd)), {}, {}};
    if (!remember_) return scratch_ = std::move(s);
    return statements_.emplace(key, std::move(s)).first->second;
  }

  void Continue(std::size_t frame, const Rest& rest) {
    frames_[frame].pos = rest.pos;
    frames_[frame].end = rest.end;
  }
  void PushText(int from, int to) { frames_.push_back(Frame{from, to, 0, 0, 0, false, remember_}); }

  void ExecuteStatement(std::size_t frame, Rest whole) {
    Statement& s = StatementAt(whole);
    Rest rest{std::min(s.wordEnd + 1, whole.end), whole.end};
    Turtle& turtle = in_.turtle_;
    switch (s.command) {
      case kForward: turtle.TurtleStep(u"forward", ReadNumber(rest)); break;
      case kBackward: turtle.TurtleStep(u"backward", ReadNumber(rest)); break;
      case kRight: turtle.TurtleStep(u"right", ReadNumber(rest)); break;
      case kLeft: turtle.TurtleStep(u"left", ReadNumber(rest)); break;
      case kPenUp: turtle.SetPenDown(false); break;
      case kPenDown: turtle.SetPenDown(true); break;
      case kPenWidth: turtle.SetPenWidth(ReadNumber(rest)); break;
      case kPenColor: turtle.SetPenColor(ReadNumber(rest)); break;
      case kClean: turtle.ClearCanvas(); break;
      case kHome: {
        const bool wasVisible = turtle.Visible();
        turtle.TurtleHome();
        if (!wasVisible) in_.host_.TurtleVisibilityChanged(true);
        break;
      }
      case kGo: {
        const qint32 x = ReadFirstCoordinate(rest);
        const qint32 y = ReadNumber(rest);
        turtle.TurtleGo(x, y);
        break;
      }
      case kWrite: turtle.TurtleWrite(ReadText(rest)); break;
      case kRepeat: {
        const qint32 n = ReadNumber(rest);
        const auto [from, to] = ReadBlock(rest);
        Continue(frame, rest);
        // Passes over an empty block change nothing; they are not run.
        if (n > 0 && from < to) frames_.push_back(Frame{rest.pos, rest.end, from, to, n, true, true});
        return;
      }
      case kHideTurtle:
      case kShowTurtle: {
        const bool visible = s.command == kShowTurtle;
        turtle.SetVisible(visible);
        in_.host_.TurtleVisibilityChanged(visible);
        break;
      }
      case kVariable: DeclareVariable(rest); break;
      case kTextSize: turtle.SetTextSize(ReadNumber(rest)); break;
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
        in_.host_.Music().Stop();
        in_.host_.ProcessPendingEvents();
        break;
      case kWait: in_.host_.Wait(int(quint32(ReadNumber(rest)) & 0xFFFFu)); break;
      default:
        NotACommand(frame, whole, s);
        return;
    }
    Continue(frame, rest);
  }

  // A word that is no command: an assignment when a "=" follows anywhere in
  // the current text, otherwise a mistake that ends the current text.
  void NotACommand(std::size_t frame, const Rest& whole, Statement& s) {
    const int eq = Within(equals_.NextFrom(whole.pos), whole);
    if (eq < 0) {
      frames_.pop_back();
      Report(Diagnostic::NotWrittenCorrectly, Copy(whole.pos, s.wordEnd));
      return;
    }
    if (s.name.isNull()) {
      const auto [from, to] = Trimmed(whole.pos, eq);
      s.name = Copy(from, to);
    }
    Rest rest{eq + 1, whole.end};
    const qint32 v = ReadNumber(rest);
    AssignVariable(s, v);
    Continue(frame, rest);
  }

  void AssignVariable(Statement& s, qint32 value) {
    VariableStore& vars = in_.variables_;
    if (!vars.Valid(s.variable)) s.variable = vars.Find(s.name);
    if (!vars.Valid(s.variable)) {
      Report(Diagnostic::VariableNotDeclared, s.name);
      return;
    }
    vars.Assign(s.variable, value);
  }

  void DeclareVariable(Rest& rest) {
    Trim(rest);
    const int p = FirstBlank(rest);
    const auto [from, to] = Trimmed(rest.pos, p);
    ConsumeThrough(rest, p);
    const QString name = Copy(from, to);
    if (name.isEmpty() || !IsNameLetter(name[0].unicode()))
      Report(Diagnostic::NameMustBeginWithLetter, name);
    else if (!std::all_of(name.begin(), name.end(), [](QChar c) { return IsNameCharacter(c.unicode()); }))
      Report(Diagnostic::NameBadCharacters, name);
    else if (IsReservedWord(name))
      Report(Diagnostic::NameIsReservedWord, name);
    else if (in_.variables_.FindVariable(name))
      Report(Diagnostic::VariableRedeclared, name);
    else
      in_.variables_.Declare(name);
  }

  void If(std::size_t frame, Rest& rest) {
    const Condition c = ReadConditionLeft(rest);
    const qint32 d = ReadConditionRight(rest);
    const auto first = ReadBlock(rest);
    std::pair<int, int> second{0, 0};
    Trim(rest);
    const int w = FirstBlank(rest);
    const auto [wFrom, wTo] = Trimmed(rest.pos, w);
    if (FindCommand(View(wFrom, wTo)) == kElse) {
      ConsumeThrough(rest, w);
      second = ReadBlock(rest);
    }
    Continue(frame, rest);
    if (c.op.isEmpty()) return;
    const auto block = Holds(c.op, c.value, d) ? first : second;
    PushText(block.first, block.second);
  }

  void PlayMelodyCommand(const QString& name, qint32 tempo) {
    if (name.trimmed().isEmpty()) {
      Report(Diagnostic::MelodyNameMissing);
      return;
    }
    MusicPort& music = in_.host_.Music();
    const QString path = music.MelodyPath(name);
    if (!MelodyFileExists(path)) {
      Report(Diagnostic::FileNotExists, name);
      return;
    }
    music.Play(path, tempo);
  }

  Interpreter& in_;
  const QString text_;
  const QChar* t_;
  std::vector<Frame> frames_;
  // Statements and letter-free formulas inside repeated blocks, by position.
  bool remember_ = false;
  std::unordered_map<quint64, Statement> statements_;
  Statement scratch_;
  std::unordered_map<int, int> matchOf_;
  std::unordered_map<quint64, Outcome> constants_;
  PositionIndex opens_, closes_, equals_, quotes_, commas_;
  PositionIndex less_, greater_, lessEqual_, greaterEqual_, notEqual_;
};

Interpreter::Interpreter(Turtle& turtle, EngineHost& host) : turtle_(turtle), host_(host) {}
Interpreter::~Interpreter() = default;

void Interpreter::Start(const QStringList& codeLines) {
  variables_.Clear();
  failed_ = false;
  halted_ = false;
  statements_ = 0;
  machine_ = std::make_unique<Machine>(*this, BuildProgramText(codeLines));
}

bool Interpreter::Step() {
  if (!machine_) return false;
  if (machine_->Step()) return true;
  machine_.reset();
  halted_ = true;
  return false;
}

void Interpreter::Run(const QStringList& codeLines) {
  Start(codeLines);
  while (Step()) {
  }
}

void Interpreter::Stop() {
  halted_ = true;
  host_.Music().Stop();
}

bool Interpreter::Running() const { return machine_ != nullptr; }

}  // namespace telvaro
