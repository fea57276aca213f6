#include "evaluator/evaluator.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

namespace telvaro {
namespace {

constexpr double kPi = 3.141592653589793;
// Only this many leading characters of a candidate name take part in a lookup.
constexpr qsizetype kLookupLength = 80;
// Whole exponents up to this magnitude are computed by repeated squaring.
constexpr double kWholeExponentLimit = 2147483647.0;
// 171! and above exceed the double range.
constexpr int kLargestFactorial = 170;
constexpr double kTwoPow63 = 9223372036854775808.0;
// An operand that is missing (2+, --5, 2*+5, a function name at the end)
// counts as 0 and consumes nothing; PI*2 depends on the "consumes nothing".
constexpr double kMissingOperand = 0.0;
// Parentheses and function names nest by recursion. A formula nested deeper
// than this is given up, with the error flag set and the value 0, so that no
// input can exhaust the stack; no formula a pupil writes comes near it.
constexpr int kMaxNesting = 2000;

// Small formulas stay on the stack: the interpreter evaluates millions of them.
using WorkText = QVarLengthArray<char16_t, 128>;

bool IsBlank(int c) { return c == u' '; }
bool IsDigit(int c) { return c >= u'0' && c <= u'9'; }
bool IsNumberChar(int c) { return IsDigit(c) || c == u'.'; }
bool IsAsciiUpper(int c) { return c >= u'A' && c <= u'Z'; }
bool IsAsciiLower(int c) { return c >= u'a' && c <= u'z'; }

// Only ASCII letters change case: Ç, ü and non-Latin letters stay as they are.
char16_t ToUpperAscii(char16_t c) { return IsAsciiLower(c) ? char16_t(c - u'a' + u'A') : c; }

qint32 LowBits32(qint64 v) { return static_cast<qint32>(static_cast<quint32>(v)); }

// The longest text ValueText writes: a double's shortest round-trip form,
// such as -2.2250738585072014E-308, is 24 characters.
constexpr qsizetype kLongestValueText = 32;

// Copies the formula upper-cased, with "0" put before a leading "." and a
// leading "+" dropped. False for a formula that is empty or only "+". The
// buffer is made large enough for the formula and one value longer than its
// name, so a long formula is held in one allocation of its own size: one
// that doubled would be large enough for the C library to map it afresh at
// every evaluation.
bool LoadFormula(QStringView formula, WorkText& text) {
  if (formula.isEmpty()) return false;
  text.reserve(formula.size() + 1 + kLongestValueText);
  if (formula.front() == u'.') {
    text.append(u'0');
  } else if (formula.front() == u'+') {
    formula = formula.sliced(1);
    if (formula.isEmpty()) return false;
  }
  const qsizetype start = text.size();
  text.resize(start + formula.size());
  std::transform(formula.utf16(), formula.utf16() + formula.size(), text.data() + start, ToUpperAscii);
  return true;
}

// Variables hold whole numbers of the 32-bit range, written as integers. Any
// other value is written in its shortest round-trip form, so that the number
// reader reads it back. Returns the length written to `out`.
qsizetype ValueText(double value, char (&out)[kLongestValueText]) {
  const bool wholeInt32 = value >= -2147483648.0 && value <= 2147483647.0 && value == std::trunc(value);
  const char* end = wholeInt32 ? std::to_chars(std::begin(out), std::end(out), static_cast<qint32>(value)).ptr
                               : std::to_chars(std::begin(out), std::end(out), value).ptr;
  return end - out;
}

// The index after the run of name characters that starts at `from`.
qsizetype NameRunEnd(const char16_t* text, qsizetype from, qsizetype end) {
  while (from < end && IsNameCharacter(text[from])) ++from;
  return from;
}

// Moves the unread text [from, end) back by at least `needed` characters, by
// the room the buffer has spare or else by the buffer's size, so that a
// formula whose values keep outgrowing their names is moved a few times only.
void OpenGap(WorkText& text, qsizetype needed, qsizetype& from, qsizetype& end) {
  const qsizetype spare = text.capacity() - text.size();
  const qsizetype shift = needed <= spare ? spare : std::max(needed, text.size());
  text.resize(text.size() + shift);
  char16_t* s = text.data();
  std::copy_backward(s + from, s + end, s + end + shift);
  from += shift;
  end += shift;
}

// Replaces, left to right, every candidate (a character and the run of name
// characters after it) that names a variable by the variable's value. Inserted
// values are not scanned again, and the text after a replaced name loses its
// leading and trailing blanks. Every character inside one run shares the run's
// end, so it is found once per run, which keeps long words linear. The result
// is written over the text from its start, ahead of what is still to be
// read, so one buffer serves both. Returns the result.
std::u16string_view ReplaceVariables(WorkText& text, const VariableLookup& variables) {
  qsizetype end = text.size();
  qsizetype written = 0;  // the result so far is [0, written) and then [copied, i)
  qsizetype copied = 0;
  qsizetype runEnd = 0;
  auto keepUnchanged = [&](qsizetype upTo) {
    if (written != copied && upTo > copied) std::copy(text.data() + copied, text.data() + upTo, text.data() + written);
    written += upTo - copied;
  };
  for (qsizetype i = 0; i < end;) {
    const char16_t* s = text.constData();
    if (i >= runEnd) runEnd = NameRunEnd(s, i + 1, end);
    const std::optional<double> value =
        IsNameLetter(s[i]) ? variables.FindUpper(QStringView(s + i, std::min(runEnd - i, kLookupLength)))
                           : std::nullopt;
    if (!value) {
      ++i;
      continue;
    }
    keepUnchanged(i);
    qsizetype next = runEnd;
    while (next < end && IsBlank(s[next])) ++next;
    while (end > next && IsBlank(s[end - 1])) --end;
    char valueText[kLongestValueText];
    const qsizetype length = ValueText(*value, valueText);
    if (written + length > next) OpenGap(text, written + length - next, next, end);
    // The exponent's e becomes the E the number reader reads.
    char16_t* out = text.data() + written;
    for (qsizetype k = 0; k < length; ++k) out[k] = ToUpperAscii(static_cast<unsigned char>(valueText[k]));
    written += length;
    i = copied = next;
  }
  keepUnchanged(end);
  return {text.constData(), size_t(written)};
}

// The work text of a formula, held in `text`; std::nullopt for a formula that
// is empty or only "+".
std::optional<std::u16string_view> Prepare(QStringView formula, const VariableLookup& variables, WorkText& text) {
  if (!LoadFormula(formula, text)) return std::nullopt;
  return ReplaceVariables(text, variables);
}

// The exponent after E, saturated far beyond any double's.
qint64 SaturatedExponent(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  qint64 exponent = 0;
  for (char c : text) exponent = std::min<qint64>(exponent * 10 + (c - '0'), 1'000'000'000'000);
  return negative ? -exponent : exponent;
}

// Tells whether a literal that no double represents lies above the double
// range (rather than below it). Such literals sit hundreds of decades away
// from 1, so the decimal exponent of the leading digit, give or take one,
// decides.
bool ExceedsDoubleRange(std::string_view literal) {
  const size_t e = std::min(literal.find('E'), literal.size());
  const std::string_view mantissa = literal.substr(0, e);
  size_t k = mantissa.find_first_not_of('0');
  qint64 decades = 0;
  for (; k < mantissa.size() && IsDigit(mantissa[k]); ++k) ++decades;
  if (decades == 0 && k < mantissa.size())
    for (++k; k < mantissa.size() && mantissa[k] == '0'; ++k) --decades;
  if (e < literal.size()) decades += SaturatedExponent(literal.substr(e + 1));
  return decades > 0;
}

// Converts the longest prefix of a number's text that is a decimal literal;
// a text with no such prefix (a lone ".") counts as 0. std::nullopt when the
// literal exceeds the double range; literals too small to represent give 0.
std::optional<double> ConvertNumber(const char16_t* first, const char16_t* last) {
  QVarLengthArray<char, 64> ascii(last - first);
  std::transform(first, last, ascii.begin(), [](char16_t c) { return c < 0x80 ? char(c) : '?'; });
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.begin(), ascii.end(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    if (ExceedsDoubleRange(std::string_view(ascii.begin(), end - ascii.begin()))) return std::nullopt;
    return 0.0;
  }
  return error == std::errc{} ? value : 0.0;
}

enum class Function { Abs, Sqrt, Sqr, Sin, Cos, Tan, ArcTan, Pi, Ln, Ep, Fact, Sign };

struct FunctionName {
  std::u16string_view name;
  Function function;
};

// Tried in this order at the current position; SQRT has to come before SQR.
constexpr std::array<FunctionName, 12> kFunctions{{
    {u"ABS", Function::Abs},
    {u"SQRT", Function::Sqrt},
    {u"SQR", Function::Sqr},
    {u"SIN", Function::Sin},
    {u"COS", Function::Cos},
    {u"TAN", Function::Tan},
    {u"ARCTAN", Function::ArcTan},
    {u"PI", Function::Pi},
    {u"LN", Function::Ln},
    {u"EP", Function::Ep},
    {u"FACT", Function::Fact},
    {u"SIGN", Function::Sign},
}};

// Recursive descent over the work text, computing as it parses. A failure
// stops parsing at once: the current character becomes the end marker, so
// every rule returns without reading further.
class Parser {
 public:
  explicit Parser(std::u16string_view text) : text_(text.data()), size_(qsizetype(text.size())) {}

  std::optional<Evaluation> Run() {
    Next();
    const double value = Expression();
    switch (outcome_) {
      case Outcome::Failed:
        return std::nullopt;
      case Outcome::TooDeep:
        return Evaluation{kMissingOperand, true};
      case Outcome::Parsing:
        break;
    }
    return Evaluation{value, cur_ != kEnd || depth_ != 0};
  }

 private:
  enum class Outcome { Parsing, Failed, TooDeep };
  static constexpr int kEnd = -1;

  // Moves to the next character that is not a blank; the end marker is sticky.
  void Next() {
    do {
      if (pos_ + 1 >= size_) {
        Halt();
        return;
      }
      cur_ = text_[++pos_];
    } while (IsBlank(cur_));
  }

  void Halt() {
    pos_ = size_;
    cur_ = kEnd;
  }

  // Returns a stand-in value; the caller discards it. A failure after parsing
  // was given up for depth does not count: that outcome is already decided.
  double Fail() {
    if (outcome_ == Outcome::Parsing) outcome_ = Outcome::Failed;
    Halt();
    return kMissingOperand;
  }

  double Checked(double v) { return std::isfinite(v) ? v : Fail(); }

  double Divide(double dividend, double divisor) { return divisor == 0 ? Fail() : Checked(dividend / divisor); }

  // expression = term { ("+" | "-") term }
  double Expression() {
    double value = Term();
    while (cur_ == u'+' || cur_ == u'-') {
      const bool add = cur_ == u'+';
      Next();
      const double operand = Term();
      value = Checked(add ? value + operand : value - operand);
    }
    return value;
  }

  // term = power { ("*" | "/") power }
  double Term() {
    double value = Power();
    while (cur_ == u'*' || cur_ == u'/') {
      const bool multiply = cur_ == u'*';
      Next();
      const double operand = Power();
      value = multiply ? Checked(value * operand) : Divide(value, operand);
    }
    return value;
  }

  // power = signed { "^" signed }
  // Left-associative: 2^3^2 is (2^3)^2.
  double Power() {
    double value = Signed();
    while (cur_ == u'^') {
      Next();
      value = Raise(value, Signed());
    }
    return value;
  }

  // signed = "-" factor | factor
  // One minus sign at most, binding tighter than "^": -2^2 is 4.
  double Signed() {
    if (cur_ != u'-') return Factor();
    Next();
    return -Factor();
  }

  // factor = number | "(" expression ")" | function-name factor
  double Factor() {
    if (IsNumberChar(cur_)) return Number();
    if (cur_ == u'(') return Nested(&Parser::Parenthesised);
    if (const FunctionName* f = MatchFunction()) {
      pos_ += f->name.size() - 1;
      Next();
      return Apply(f->function, Nested(&Parser::Factor));
    }
    return kMissingOperand;
  }

  double Nested(double (Parser::*rule)()) {
    if (nesting_ == kMaxNesting) {
      outcome_ = Outcome::TooDeep;
      Halt();
      return kMissingOperand;
    }
    ++nesting_;
    const double value = (this->*rule)();
    --nesting_;
    return value;
  }

  // "(" expression ")"
  // An unclosed parenthesis consumes nothing more and leaves depth raised,
  // which flags the formula.
  double Parenthesised() {
    ++depth_;
    Next();
    const double value = Expression();
    if (cur_ == u')') {
      --depth_;
      Next();
    }
    return value;
  }

  // number = digits-and-points [ "E" any-character digits-and-points ]
  double Number() {
    const qsizetype start = pos_;
    while (IsNumberChar(cur_)) Next();
    if (cur_ == u'E') {
      // The character after E belongs to the number, whatever it is.
      Next();
      Next();
      while (IsNumberChar(cur_)) Next();
    }
    const std::optional<double> value = ConvertNumber(text_ + start, text_ + pos_);
    return value ? *value : Fail();
  }

  // Function names are compared letter by letter at the current position,
  // blanks included: "S IN 30" names no function.
  const FunctionName* MatchFunction() const {
    if (!IsAsciiUpper(cur_)) return nullptr;
    const std::u16string_view rest(text_ + pos_, size_ - pos_);
    for (const FunctionName& f : kFunctions)
      if (rest.starts_with(f.name)) return &f;
    return nullptr;
  }

  double Apply(Function function, double x) {
    switch (function) {
      case Function::Abs:
        return std::fabs(x);
      case Function::Sqrt:
        return x < 0 ? Fail() : std::sqrt(x);
      case Function::Sqr:
        return Checked(x * x);
      case Function::Sin:
        return std::sin(x);
      case Function::Cos:
        return std::cos(x);
      case Function::Tan:
        return Divide(std::sin(x), std::cos(x));
      case Function::ArcTan:
        return std::atan(x);
      case Function::Pi:
        return kPi;
      case Function::Ln:
        return x <= 0 ? Fail() : std::log(x);
      case Function::Ep:
        return Checked(std::exp(x));
      case Function::Fact:
        return Factorial(x);
      case Function::Sign:
        return (x > 0) - (x < 0);
    }
    Q_UNREACHABLE();
  }

  // n is x truncated towards zero, reduced to its low 32 bits.
  double Factorial(double x) {
    if (!(x >= -kTwoPow63 && x < kTwoPow63)) return Fail();
    const qint32 n = LowBits32(static_cast<qint64>(x));
    if (n > kLargestFactorial) return Fail();
    double product = 1;
    for (qint32 k = 2; k <= n; ++k) product *= k;
    return product;
  }

  double Raise(double base, double exponent) {
    if (std::fabs(exponent) <= kWholeExponentLimit && exponent == std::trunc(exponent))
      return WholePower(base, exponent);
    if (base == 0) return 0;
    // e^(exponent * ln base): a negative base has no logarithm.
    if (base < 0) return Fail();
    return Checked(std::pow(base, exponent));
  }

  // 0^0 is 1, and 0 to a negative power is a division by zero.
  double WholePower(double base, double exponent) {
    auto count = static_cast<quint32>(std::fabs(exponent));
    double result = 1;
    for (double square = base; count != 0; count >>= 1, square *= square)
      if (count & 1) result *= square;
    return exponent < 0 ? Divide(1, result) : Checked(result);
  }

  const char16_t* text_;
  qsizetype size_;
  qsizetype pos_ = -1;
  int cur_ = kEnd;
  int depth_ = 0;
  int nesting_ = 0;
  Outcome outcome_ = Outcome::Parsing;
};

}  // namespace

std::optional<Evaluation> EvaluateExpression(QStringView formula, const VariableLookup& variables) {
  WorkText work;
  const std::optional<std::u16string_view> text = Prepare(formula, variables, work);
  if (!text) return std::nullopt;
  return Parser(*text).Run();
}

std::optional<QString> PrepareWorkText(QStringView formula, const VariableLookup& variables) {
  WorkText work;
  const std::optional<std::u16string_view> text = Prepare(formula, variables, work);
  if (!text) return std::nullopt;
  return QString(reinterpret_cast<const QChar*>(text->data()), qsizetype(text->size()));
}

bool IsNameLetter(char16_t c) {
  return IsAsciiUpper(c) || IsAsciiLower(c) || c == u'\u00C7' || c == u'\u00DC' || c == u'\u00E7' ||
         c == u'\u00FC';
}

bool IsNameCharacter(char16_t c) { return IsNameLetter(c) || IsDigit(c) || c == u'_'; }

std::optional<qint32> RoundToInt32(double v) {
  if (!(v >= -kTwoPow63 && v < kTwoPow63)) return std::nullopt;
  double rounded = std::round(v);
  // std::round takes halves away from zero; exact halves go to the even neighbour.
  if (std::fabs(v - std::trunc(v)) == 0.5) rounded = 2 * std::round(v / 2);
  return LowBits32(static_cast<qint64>(rounded));
}

}  // namespace telvaro
