#pragma once

// The readers that take a statement's arguments from the front of the rest
// of the program text. The interpreter's machine runs them with real values
// and reports; the scan that finds the command words of a program runs the
// same readers without either, so both agree on where every statement ends.

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "evaluator/evaluator.h"
#include "interpreter/diagnostics.h"
#include "interpreter/keywords.h"
#include "interpreter/program_text.h"

namespace telvaro {

// The part of the program text that a reader works on: [pos, end). Readers
// trim it and take their argument from its front; the one blank that every
// reader appends after trimming is the position `end` itself.
struct Rest {
  int pos;
  int end;
};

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

// A formula's value rounded as every numeric argument is, or nothing when
// the evaluation failed or the value cannot be rounded.
struct FormulaOutcome {
  std::optional<qint32> value;
  bool flagged = false;
  static FormulaOutcome Of(const std::optional<Evaluation>& evaluation) {
    if (!evaluation) return {};
    const std::optional<qint32> rounded = RoundToInt32(evaluation->value);
    if (!rounded) return {};
    return {rounded, evaluation->error};
  }
};

struct Condition {
  qint32 value = 0;
  QStringView op;  // empty when the condition cannot be decided
};

// What a statement read after its first word: each argument its command's
// row lists, in the field of its kind, or an assignment's parts. Blocks not
// read are {0, 0}.
struct StatementParts {
  enum class Form { kCommand, kAssignment, kMistake };
  Form form = Form::kCommand;
  // The numbers and the first coordinate, in the order read; an
  // assignment's value.
  std::array<qint32, 2> numbers{};
  QString text;
  // A variable's name, a melody name or an assignment's name.
  std::pair<int, int> name{0, 0};
  Condition left;
  qint32 right = 0;
  std::pair<int, int> block{0, 0};
  std::optional<TextRange> elseWord;
  std::pair<int, int> elseBlock{0, 0};
};

// The readers over one program text. `Reader` supplies
//   FormulaOutcome Evaluate(int from, int to)
//   void Report(Diagnostic)
//   void Report(Diagnostic, int from, int to)   the text [from, to) quoted
// and may leave values and reports out.
template <class Reader>
class TextReaders {
 protected:
  explicit TextReaders(QString text) : text_(std::move(text)), chars_(text_.constData()) { Index(); }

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

  // Where the statement under way has read up to: every reader moves it
  // past the argument it looked at, also one it could not take.
  void StartStatement(int wordEnd) { readEnd_ = wordEnd; }
  int ReadEnd() const { return readEnd_; }

  // The formula at [from, to), reported when it is flagged or fails: the
  // rounded value (also of a flagged formula), or nothing on a failure.
  std::optional<qint32> EvaluateReported(int from, int to) {
    const FormulaOutcome outcome = self().Evaluate(from, to);
    if (!outcome.value || outcome.flagged) self().Report(Diagnostic::BadFormula, from, to);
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
      self().Report(Diagnostic::MissingArgument);
      return 0;
    }
    NoteRead(to);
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
  [[gnu::noinline]] QString ReadText(Rest& rest) {
    Trim(rest);
    int tokenEnd;  // the character after the token, consumed with it
    if (rest.pos < rest.end && chars_[rest.pos] == u'"') {
      const int closingQuote = Within(quotes_.NextFrom(rest.pos + 1), rest);
      tokenEnd = closingQuote >= 0 ? closingQuote + 1 : rest.pos - 1;
    } else {
      tokenEnd = FirstBlank(rest);
    }
    const auto [from, to] = Trimmed(rest.pos, std::max(tokenEnd, rest.pos));
    NoteRead(to);
    const QStringView token = View(from, to);
    if (token.contains(u'"')) {
      ConsumeThrough(rest, tokenEnd);
      QStringView text = token.mid(1);
      if (text.endsWith(u'"')) text.chop(1);
      return text.toString();
    }
    // A failed formula stays in the rest; a flagged one is consumed. Both
    // write 0.
    const FormulaOutcome outcome = self().Evaluate(from, to);
    if (!outcome.value || outcome.flagged) self().Report(Diagnostic::BadFormula, from, to);
    if (!outcome.value) return QStringLiteral("0");
    ConsumeThrough(rest, tokenEnd);
    return QString::number(outcome.flagged ? 0 : *outcome.value);
  }

  // first-coordinate = formula ","
  // The second coordinate of go is a number. Without a comma the formula is
  // empty: reported, 0, and nothing consumed.
  [[gnu::noinline]] qint32 ReadFirstCoordinate(Rest& rest) {
    Trim(rest);
    const int comma = Within(commas_.NextFrom(rest.pos), rest);
    const auto [from, to] = comma >= 0 ? Trimmed(rest.pos, comma) : std::pair{rest.pos, rest.pos};
    if (comma >= 0) NoteRead(comma + 1);
    const std::optional<qint32> value = EvaluateReported(from, to);
    if (!value) return 0;
    ConsumeThrough(rest, comma);
    return *value;
  }

  // melody-name = { character } ","
  // Empty, and nothing consumed, when the rest holds no comma.
  [[gnu::noinline]] std::pair<int, int> ReadMelodyName(Rest& rest) {
    Trim(rest);
    const int comma = Within(commas_.NextFrom(rest.pos), rest);
    if (comma < 0) return {rest.pos, rest.pos};
    NoteRead(comma + 1);
    const auto name = Trimmed(rest.pos, comma);
    ConsumeThrough(rest, comma);
    return name;
  }

  // declaration = name up to the next blank
  // The name is consumed whatever it is.
  [[gnu::noinline]] std::pair<int, int> ReadName(Rest& rest) {
    Trim(rest);
    const int blank = FirstBlank(rest);
    const auto name = Trimmed(rest.pos, blank);
    NoteRead(name.second);
    ConsumeThrough(rest, blank);
    return name;
  }

  // condition-left = "(" formula comparison
  // comparison = "<=" | ">=" | "<>" | "<" | ">" | "="
  // The comparison is the first of these, in this order, that occurs in the
  // rest before the first "[", wherever the others stand.
  Condition ReadConditionLeft(Rest& rest) {
    Condition condition;
    Trim(rest);
    if (rest.pos >= rest.end || chars_[rest.pos] != u'(') {
      self().Report(Diagnostic::OpenBracketMissing);
      return condition;
    }
    ++rest.pos;
    NoteRead(rest.pos);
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
    if (opPos >= 0) NoteRead(opPos + int(condition.op.size()));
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
    NoteRead(to);
    if (to > from && chars_[to - 1] == u')')
      --to;
    else
      self().Report(Diagnostic::CloseBracketMissing);
    const std::optional<qint32> value = EvaluateReported(from, to);
    if (!value) return 0;
    if (blockOpen >= 0) rest.pos = blockOpen;
    return *value;
  }

  // condition = condition-left condition-right
  [[gnu::noinline]] void ReadCondition(Rest& rest, StatementParts& parts) {
    parts.left = ReadConditionLeft(rest);
    parts.right = ReadConditionRight(rest);
  }

  // else-block = [ "else" block ]   the word right after the first block,
  //                                 in any spelling
  [[gnu::noinline]] void ReadElseBlock(Rest& rest, StatementParts& parts) {
    Trim(rest);
    const int wordEnd = FirstBlank(rest);
    const auto [wordFrom, wordTo] = Trimmed(rest.pos, wordEnd);
    if (FindCommand(View(wordFrom, wordTo)) != Command::kElse) return;
    parts.elseWord = TextRange{wordFrom, wordTo};
    ConsumeThrough(rest, wordEnd);
    parts.elseBlock = ReadBlock(rest);
  }

  // statement = command { argument }   the arguments of the command's row
  //           | assignment
  // `whole` is the current text from the statement's first word on; that
  // word ends at wordEnd. Leaves in `rest` the text after the statement.
  // It runs for every statement: the readers of the rarer arguments stay out
  // of line (gnu::noinline) so that it stays small for the common ones.
  StatementParts ReadStatement(Command command, const Rest& whole, int wordEnd, Rest& rest) {
    // One object returned on every path, so that it is built in place.
    StatementParts parts;
    if (!BeginsStatement(command)) {
      ReadAssignment(whole, rest, parts);
      return parts;
    }
    rest = Rest{std::min(wordEnd + 1, whole.end), whole.end};
    std::size_t numbers = 0;
    for (const Argument argument : RowOf(command).arguments) {
      switch (argument) {
        case Argument::kNumber: parts.numbers[numbers++] = ReadNumber(rest); break;
        case Argument::kFirstCoordinate: parts.numbers[numbers++] = ReadFirstCoordinate(rest); break;
        case Argument::kText: parts.text = ReadText(rest); break;
        case Argument::kName: parts.name = ReadName(rest); break;
        case Argument::kMelodyName: parts.name = ReadMelodyName(rest); break;
        case Argument::kCondition: ReadCondition(rest, parts); break;
        case Argument::kBlock: parts.block = ReadBlock(rest); break;
        case Argument::kElseBlock: ReadElseBlock(rest, parts); break;
      }
    }
    return parts;
  }

  // assignment = name "=" number
  // A word that is no command begins an assignment when a "=" follows
  // anywhere in the current text, the name being everything before it;
  // otherwise it is a mistake that ends the current text.
  [[gnu::noinline]] void ReadAssignment(const Rest& whole, Rest& rest, StatementParts& parts) {
    const int equalsSign = Within(equals_.NextFrom(whole.pos), whole);
    if (equalsSign < 0) {
      parts.form = StatementParts::Form::kMistake;
      rest = Rest{whole.end, whole.end};
      return;
    }
    parts.form = StatementParts::Form::kAssignment;
    parts.name = Trimmed(whole.pos, equalsSign);
    rest = Rest{equalsSign + 1, whole.end};
    parts.numbers[0] = ReadNumber(rest);
  }

  const QString text_;
  const QChar* chars_;

 private:
  Reader& self() { return static_cast<Reader&>(*this); }
  void NoteRead(int to) { readEnd_ = std::max(readEnd_, to); }

  void Index() {
    std::vector<int> openStack;
    const int size = int(text_.size());
    matchOf_.reserve(64);
    for (int i = 0; i < size; ++i) {
      // Letters, most of a program, come after every character looked for.
      if (chars_[i].unicode() > u']') continue;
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

  int readEnd_ = 0;
  // The "]" that matches each "[", and where the characters the readers
  // look for stand, found once for the whole text.
  std::unordered_map<int, int> matchOf_;
  PositionIndex opens_, closes_, equals_, quotes_, commas_;
  PositionIndex less_, greater_, lessEqual_, greaterEqual_, notEqual_;
};

}  // namespace telvaro
