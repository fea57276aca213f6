#include "evaluator/evaluator.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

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
// characters after it) that names a variable by the text of its value.
// Inserted text is not scanned again, and the text after a replaced name
// loses its leading and trailing blanks. Every character inside one run
// shares the run's end, so it is found once per run, which keeps long words
// linear. The result is written over the text from its start, ahead of what
// is still to be read, so one buffer serves both. Returns the result.
//   find(upperName) gives something that tests true when a variable has the
//     name;
//   write(found, at, out) writes the replacement's text (at most
//     kLongestValueText characters) into `out` and returns its length; `at`
//     is where it goes in the result.
template <class Find, class Write>
std::u16string_view ReplaceVariables(WorkText& text, const Find& find, const Write& write) {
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
    if (!IsNameLetter(s[i])) {
      ++i;
      continue;
    }
    const auto found = find(QStringView(s + i, std::min(runEnd - i, kLookupLength)));
    if (!found) {
      ++i;
      continue;
    }
    keepUnchanged(i);
    qsizetype next = runEnd;
    while (next < end && IsBlank(s[next])) ++next;
    while (end > next && IsBlank(s[end - 1])) --end;
    char valueText[kLongestValueText];
    const qsizetype length = write(found, written, valueText);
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
  return ReplaceVariables(
      text, [&](QStringView name) { return variables.FindUpper(name); },
      [](const std::optional<double>& value, qsizetype, char(&out)[kLongestValueText]) {
        return ValueText(*value, out);
      });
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

// Up to this many digits a whole number is exact in a double, so that its
// value is the one the number reader gives.
constexpr qsizetype kMostPlainDigits = 15;

// The value of a formula that is nothing but decimal digits, as most
// arguments a pupil writes are: it names nothing, has nothing to replace
// and parses as one literal, so it needs neither the work text nor the
// parser.
std::optional<double> PlainWholeNumber(QStringView formula) {
  if (formula.isEmpty() || formula.size() > kMostPlainDigits) return std::nullopt;
  qint64 value = 0;
  for (const QChar c : formula) {
    if (!IsDigit(c.unicode())) return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  return double(value);
}

enum class Function : quint8 { Abs, Sqrt, Sqr, Sin, Cos, Tan, ArcTan, Pi, Ln, Ep, Fact, Sign };
enum class Operator : quint8 { Add, Subtract, Multiply, Divide, Raise };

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

// The operators and functions, shared by the parser and compiled formulas so
// that both compute alike. A fault sets `failed` and gives a stand-in value.
struct Arithmetic {
  bool failed = false;

  double Fail() {
    failed = true;
    return kMissingOperand;
  }

  double Checked(double v) { return std::isfinite(v) ? v : Fail(); }

  double Divide(double dividend, double divisor) { return divisor == 0 ? Fail() : Checked(dividend / divisor); }

  double Binary(Operator op, double left, double right) {
    switch (op) {
      case Operator::Add:
        return Checked(left + right);
      case Operator::Subtract:
        return Checked(left - right);
      case Operator::Multiply:
        return Checked(left * right);
      case Operator::Divide:
        return Divide(left, right);
      case Operator::Raise:
        return Raise(left, right);
    }
    Q_UNREACHABLE();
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
};

// Recursive descent over the work text. What a rule does with the operands
// it parsed is up to `Derived`, whose `Value` is what a rule returns:
//   Value Missing()                        an operand that is missing
//   Value Literal(qsizetype from, to)      the number written at [from, to)
//   Value Negate(Value)
//   Value Apply(Function, Value)
//   Value Binary(Operator, Value, Value)
// The parser computes as it parses; the compiler records the computation.
// Either way the characters alone decide the path taken, up to a failure.
template <class Derived, class Value>
class Grammar {
 protected:
  enum class Outcome { Parsing, Failed, TooDeep };
  static constexpr int kEnd = -1;

  explicit Grammar(std::u16string_view text) : text_(text.data()), size_(qsizetype(text.size())) {}

  Value Parse() {
    Next();
    return Expression();
  }

  // Characters were left over or a parenthesis stayed open.
  bool Flagged() const { return cur_ != kEnd || depth_ != 0; }

  // A failure stops parsing at once: the current character becomes the end
  // marker, so every rule returns without reading further. A failure after
  // parsing was given up for depth does not count: that outcome is already
  // decided.
  void Fail() {
    if (outcome_ == Outcome::Parsing) outcome_ = Outcome::Failed;
    Halt();
  }

  const char16_t* text_;
  qsizetype size_;
  Outcome outcome_ = Outcome::Parsing;

 private:
  Derived& self() { return static_cast<Derived&>(*this); }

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

  // expression = term { ("+" | "-") term }
  Value Expression() {
    Value value = Term();
    while (cur_ == u'+' || cur_ == u'-') {
      const Operator op = cur_ == u'+' ? Operator::Add : Operator::Subtract;
      Next();
      const Value operand = Term();
      value = self().Binary(op, value, operand);
    }
    return value;
  }

  // term = power { ("*" | "/") power }
  Value Term() {
    Value value = Power();
    while (cur_ == u'*' || cur_ == u'/') {
      const Operator op = cur_ == u'*' ? Operator::Multiply : Operator::Divide;
      Next();
      const Value operand = Power();
      value = self().Binary(op, value, operand);
    }
    return value;
  }

  // power = signed { "^" signed }
  // Left-associative: 2^3^2 is (2^3)^2.
  Value Power() {
    Value value = Signed();
    while (cur_ == u'^') {
      Next();
      const Value exponent = Signed();
      value = self().Binary(Operator::Raise, value, exponent);
    }
    return value;
  }

  // signed = "-" factor | factor
  // One minus sign at most, binding tighter than "^": -2^2 is 4.
  Value Signed() {
    if (cur_ != u'-') return Factor();
    Next();
    return self().Negate(Factor());
  }

  // factor = number | "(" expression ")" | function-name factor
  Value Factor() {
    if (IsNumberChar(cur_)) return Number();
    if (cur_ == u'(') return Nested(&Grammar::Parenthesised);
    if (const FunctionName* f = MatchFunction()) {
      pos_ += f->name.size() - 1;
      Next();
      return self().Apply(f->function, Nested(&Grammar::Factor));
    }
    return self().Missing();
  }

  Value Nested(Value (Grammar::*rule)()) {
    if (nesting_ == kMaxNesting) {
      outcome_ = Outcome::TooDeep;
      Halt();
      return self().Missing();
    }
    ++nesting_;
    const Value value = (this->*rule)();
    --nesting_;
    return value;
  }

  // "(" expression ")"
  // An unclosed parenthesis consumes nothing more and leaves depth raised,
  // which flags the formula.
  Value Parenthesised() {
    ++depth_;
    Next();
    const Value value = Expression();
    if (cur_ == u')') {
      --depth_;
      Next();
    }
    return value;
  }

  // number = digits-and-points [ "E" any-character digits-and-points ]
  Value Number() {
    const qsizetype start = pos_;
    while (IsNumberChar(cur_)) Next();
    if (cur_ == u'E') {
      // The character after E belongs to the number, whatever it is.
      Next();
      Next();
      while (IsNumberChar(cur_)) Next();
    }
    return self().Literal(start, pos_);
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

  qsizetype pos_ = -1;
  int cur_ = kEnd;
  int depth_ = 0;
  int nesting_ = 0;
};

// Computes a work text as it parses it.
class Parser : public Grammar<Parser, double> {
 public:
  explicit Parser(std::u16string_view text) : Grammar(text) {}

  std::optional<Evaluation> Run() {
    const double value = Parse();
    switch (outcome_) {
      case Outcome::Failed:
        return std::nullopt;
      case Outcome::TooDeep:
        return Evaluation{kMissingOperand, true};
      case Outcome::Parsing:
        break;
    }
    return Evaluation{value, Flagged()};
  }

 private:
  friend class Grammar<Parser, double>;

  double Missing() const { return kMissingOperand; }

  double Literal(qsizetype from, qsizetype to) {
    const std::optional<double> value = ConvertNumber(text_ + from, text_ + to);
    return value ? *value : Failed();
  }

  double Negate(double x) const { return -x; }
  double Apply(Function function, double x) { return Checked(arithmetic_.Apply(function, x)); }
  double Binary(Operator op, double left, double right) { return Checked(arithmetic_.Binary(op, left, right)); }

  // Passes on a fault of the arithmetic, which stops parsing.
  double Checked(double v) { return arithmetic_.failed ? Failed() : v; }

  double Failed() {
    Fail();
    return kMissingOperand;
  }

  Arithmetic arithmetic_;
};

// One step of a compiled formula, which works on a stack of values: a value
// pushed, or an operation on the value on top (and the one below it, or a
// constant). A binary operation has a code for each operator in each of its
// three forms, so that one switch finds both.
struct Step {
  enum Code : quint8 {
    kPush,
    kVariable,
    kNegate,
    kApply,
    kBinary,                      // + Operator: the two values on top
    kConstantLeft = kBinary + 5,  // + Operator: the constant and the value on top
    kConstantRight = kConstantLeft + 5,
  };
  quint8 code;
  Function function = Function::Abs;
  // kVariable: the index of the variable, in the order of the text.
  int variable = 0;
  double constant = 0;
};

}  // namespace

// A formula parsed for one pattern of signs of its variables' values.
struct CompiledFormula::Program {
  enum class Kind : quint8 { Steps, Fails, Text };
  quint64 signs = 0;
  Kind kind = Kind::Text;
  bool error = false;
  int depth = 0;
  std::vector<Step> steps;
};

namespace {

// A variable's value as it stands in the work text: its sign, and the value
// of the number after the sign.
struct Substitute {
  bool negative;
  double magnitude;
};

// The substitute of a value that is not a 32-bit integer, read from its text.
[[gnu::noinline]] std::optional<Substitute> SubstituteOfText(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char text[kLongestValueText];
  const qsizetype length = ValueText(value, text);
  const bool negative = text[0] == '-';
  char16_t number[kLongestValueText];
  qsizetype size = 0;
  for (qsizetype k = negative; k < length; ++k) number[size++] = ToUpperAscii(static_cast<unsigned char>(text[k]));
  const std::optional<double> magnitude = ConvertNumber(number, number + size);
  if (!magnitude) return std::nullopt;
  return Substitute{negative, *magnitude};
}

// std::nullopt when the value's text is no number (infinite or not a number).
std::optional<Substitute> SubstituteOf(double value) {
  if (value >= -2147483648.0 && value <= 2147483647.0) {
    const auto whole = static_cast<qint32>(value);
    // The text of an integer reads back exactly; -0 is written as 0.
    if (whole == value) return Substitute{whole < 0, whole < 0 ? -double(whole) : double(whole)};
  }
  return SubstituteOfText(value);
}

// Where a variable's text stands in a work text: its digits at [digits, end),
// after a minus sign at `start` when the value is negative.
struct Placed {
  qsizetype start;
  qsizetype digits;
  qsizetype end;
};

// A constant, or a value the steps so far leave on top of the stack.
struct Operand {
  bool constant;
  double value = 0;
};

// Parses the work text that a pattern of signs gives, each variable written
// as a one-digit number after its sign, and records the computation.
//
// Whatever the value, a variable's text is an optional minus sign and then a
// number that begins with a digit: digits, maybe a point and more digits,
// maybe E, a sign and digits. The parse reads the sign as it reads a minus
// sign, and as long as the number is read as one literal that ends where the
// text ends, every decision of the parse is the same as for the one digit:
// the literal ends on the same character after it, and function names never
// match across a digit or a sign. So the recording holds for every value
// with these signs. A literal that takes in more or less than a variable's
// number makes the pattern go through the text.
//
// Parts that depend on no variable are computed at once. A fault in them, or
// a literal beyond the double range, makes every evaluation fail: parsing
// with values would either meet that fault or fail before it.
class Compiler : public Grammar<Compiler, Operand> {
 public:
  Compiler(std::u16string_view text, const std::vector<Placed>& variables, CompiledFormula::Program& program)
      : Grammar(text), variables_(variables), program_(program) {}

  void Compile();

 private:
  friend class Grammar<Compiler, Operand>;

  Operand Missing() const;
  Operand Literal(qsizetype from, qsizetype to);
  Operand Negate(Operand x);
  Operand Apply(Function function, Operand x);
  Operand Binary(Operator op, Operand left, Operand right);

  void Add(Step step, int change) {
    program_.steps.push_back(step);
    depth_ += change;
    program_.depth = std::max(program_.depth, depth_);
  }

  const std::vector<Placed>& variables_;
  CompiledFormula::Program& program_;
  Arithmetic arithmetic_;
  bool unsupported_ = false;
  int depth_ = 0;
};

void Compiler::Compile() {
  const Operand result = Parse();
  using Kind = CompiledFormula::Program::Kind;
  if (unsupported_ || outcome_ == Outcome::TooDeep) {
    program_.kind = Kind::Text;
    program_.steps.clear();
    return;
  }
  program_.kind = arithmetic_.failed ? Kind::Fails : Kind::Steps;
  if (result.constant) Add({.code = Step::kPush, .constant = result.value}, 1);
  program_.error = Flagged();
}

Operand Compiler::Missing() const { return {true, kMissingOperand}; }

Operand Compiler::Literal(qsizetype from, qsizetype to) {
  for (int k = 0; k < int(variables_.size()); ++k) {
    const Placed& v = variables_[std::size_t(k)];
    if (to <= v.start || from >= v.end) continue;
    if (from == v.digits && to == v.end) {
      Add({.code = Step::kVariable, .variable = k}, 1);
      return {false};
    }
    unsupported_ = true;
    return Missing();
  }
  const std::optional<double> value = ConvertNumber(text_ + from, text_ + to);
  if (!value) arithmetic_.Fail();
  return {true, value.value_or(kMissingOperand)};
}

Operand Compiler::Negate(Operand x) {
  if (x.constant) return {true, -x.value};
  Add({.code = Step::kNegate}, 0);
  return x;
}

Operand Compiler::Apply(Function function, Operand x) {
  if (x.constant) return {true, arithmetic_.Apply(function, x.value)};
  Add({.code = Step::kApply, .function = function}, 0);
  return x;
}

Operand Compiler::Binary(Operator op, Operand left, Operand right) {
  if (left.constant && right.constant) return {true, arithmetic_.Binary(op, left.value, right.value)};
  const auto code = [op](Step::Code form) { return quint8(form + quint8(op)); };
  if (left.constant)
    Add({.code = code(Step::kConstantLeft), .constant = left.value}, 0);
  else if (right.constant)
    Add({.code = code(Step::kConstantRight), .constant = right.value}, 0);
  else
    Add({.code = code(Step::kBinary)}, -1);
  return {false};
}

// Runs the steps on a stack of program.depth values.
[[gnu::always_inline]] inline std::optional<Evaluation> RunOn(const CompiledFormula::Program& program,
                                                               const double* variables, double* stack) {
  double* end = stack;  // the value on top is end[-1]
  Arithmetic arithmetic;
  const auto both = [&](Operator op) {
    const double right = *--end;
    end[-1] = arithmetic.Binary(op, end[-1], right);
  };
  const auto constantLeft = [&](Operator op, double left) { end[-1] = arithmetic.Binary(op, left, end[-1]); };
  const auto constantRight = [&](Operator op, double right) { end[-1] = arithmetic.Binary(op, end[-1], right); };
  using enum Operator;
  for (const Step& step : program.steps) {
    switch (step.code) {
      case Step::kPush: *end++ = step.constant; break;
      case Step::kVariable: *end++ = variables[step.variable]; break;
      case Step::kNegate: end[-1] = -end[-1]; break;
      case Step::kApply: end[-1] = arithmetic.Apply(step.function, end[-1]); break;
      case Step::kBinary + quint8(Add): both(Add); break;
      case Step::kBinary + quint8(Subtract): both(Subtract); break;
      case Step::kBinary + quint8(Multiply): both(Multiply); break;
      case Step::kBinary + quint8(Divide): both(Divide); break;
      case Step::kBinary + quint8(Raise): both(Raise); break;
      case Step::kConstantLeft + quint8(Add): constantLeft(Add, step.constant); break;
      case Step::kConstantLeft + quint8(Subtract): constantLeft(Subtract, step.constant); break;
      case Step::kConstantLeft + quint8(Multiply): constantLeft(Multiply, step.constant); break;
      case Step::kConstantLeft + quint8(Divide): constantLeft(Divide, step.constant); break;
      case Step::kConstantLeft + quint8(Raise): constantLeft(Raise, step.constant); break;
      case Step::kConstantRight + quint8(Add): constantRight(Add, step.constant); break;
      case Step::kConstantRight + quint8(Subtract): constantRight(Subtract, step.constant); break;
      case Step::kConstantRight + quint8(Multiply): constantRight(Multiply, step.constant); break;
      case Step::kConstantRight + quint8(Divide): constantRight(Divide, step.constant); break;
      case Step::kConstantRight + quint8(Raise): constantRight(Raise, step.constant); break;
    }
  }
  // Steps after a fault computed with stand-ins; the evaluation fails anyway.
  if (arithmetic.failed) return std::nullopt;
  return Evaluation{end[-1], program.error};
}

// Formulas are seldom nested deeper than this; deeper ones take their stack
// from the heap, out of line, so that the common run sets up no vector.
constexpr int kSmallStack = 32;

[[gnu::noinline]] std::optional<Evaluation> RunDeep(const CompiledFormula::Program& program,
                                                    const double* variables) {
  std::vector<double> stack(std::size_t(program.depth));
  return RunOn(program, variables, stack.data());
}

[[gnu::always_inline]] inline std::optional<Evaluation> Run(const CompiledFormula::Program& program,
                                                             const double* variables) {
  if (program.depth > kSmallStack) return RunDeep(program, variables);
  std::array<double, kSmallStack> stack;
  return RunOn(program, variables, stack.data());
}

// A formula that names more variables than this goes through the text: the
// signs of their values are kept in one 64-bit pattern.
constexpr std::size_t kMostVariables = 64;
// Patterns of signs compiled for one formula at most; further ones go
// through the text rather than fill memory with programs seldom run.
constexpr std::size_t kMostPrograms = 16;

}  // namespace

CompiledFormula::CompiledFormula() = default;
// The programs keep their place in memory when moved; the formula moved
// from has none left and resolves its variables afresh.
CompiledFormula::CompiledFormula(CompiledFormula&& other) noexcept { *this = std::move(other); }
CompiledFormula& CompiledFormula::operator=(CompiledFormula&& other) noexcept {
  version_ = std::exchange(other.version_, std::nullopt);
  textOnly_ = other.textOnly_;
  wentThroughText_ = other.wentThroughText_;
  cells_ = std::move(other.cells_);
  programs_ = std::move(other.programs_);
  last_ = std::exchange(other.last_, nullptr);
  return *this;
}
CompiledFormula::~CompiledFormula() = default;

std::optional<Evaluation> CompiledFormula::Evaluate(QStringView formula, const VariableCells& variables) {
  const quint64 version = variables.NamesVersion();
  if (version != version_) Resolve(formula, variables, version);
  wentThroughText_ = true;
  if (textOnly_) return EvaluateExpression(formula, variables);
  std::array<double, kMostVariables> magnitudes;
  quint64 signs = 0;
  for (std::size_t k = 0; k < cells_.size(); ++k) {
    const std::optional<Substitute> substitute = SubstituteOf(*cells_[k]);
    if (!substitute) return EvaluateExpression(formula, variables);
    magnitudes[k] = substitute->magnitude;
    signs |= quint64(substitute->negative) << k;
  }
  const Program* program = last_ && last_->signs == signs ? last_ : ProgramFor(formula, variables, signs);
  if (!program || program->kind == Program::Kind::Text) return EvaluateExpression(formula, variables);
  wentThroughText_ = false;
  if (program->kind == Program::Kind::Fails) return std::nullopt;
  return Run(*program, magnitudes.data());
}

void CompiledFormula::Resolve(QStringView formula, const VariableCells& variables, quint64 version) {
  version_ = version;
  cells_.clear();
  programs_.clear();
  last_ = nullptr;
  WorkText text;
  textOnly_ = !LoadFormula(formula, text);
  if (textOnly_) return;
  ReplaceVariables(
      text, [&](QStringView name) { return variables.FindUpperCell(name); },
      [&](const double* cell, qsizetype, char(&out)[kLongestValueText]) {
        cells_.push_back(cell);
        out[0] = '0';
        return qsizetype(1);
      });
  textOnly_ = cells_.size() > kMostVariables;
}

const CompiledFormula::Program* CompiledFormula::ProgramFor(QStringView formula, const VariableCells& variables,
                                                            quint64 signs) {
  last_ = nullptr;
  for (const Program& program : programs_)
    if (program.signs == signs) return last_ = &program;
  if (programs_.size() == kMostPrograms) return nullptr;
  WorkText text;
  LoadFormula(formula, text);
  std::vector<Placed> placed;
  const std::u16string_view work = ReplaceVariables(
      text, [&](QStringView name) { return variables.FindUpperCell(name); },
      [&](const double*, qsizetype at, char(&out)[kLongestValueText]) {
        const bool negative = (signs >> placed.size()) & 1;
        placed.push_back({at, at + negative, at + negative + 1});
        if (negative) out[0] = '-';
        out[negative] = '1';
        return qsizetype(negative + 1);
      });
  Program& program = programs_.emplace_back();
  program.signs = signs;
  Compiler(work, placed, program).Compile();
  return last_ = &program;
}

std::optional<Evaluation> EvaluateExpression(QStringView formula, const VariableLookup& variables) {
  if (const std::optional<double> plain = PlainWholeNumber(formula)) return Evaluation{*plain, false};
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

std::optional<qint32> RoundToInt32Slowly(double v) {
  if (!(v >= -kTwoPow63 && v < kTwoPow63)) return std::nullopt;
  double rounded = std::round(v);
  // std::round takes halves away from zero; exact halves go to the even neighbour.
  if (std::fabs(v - std::trunc(v)) == 0.5) rounded = 2 * std::round(v / 2);
  return LowBits32(static_cast<qint64>(rounded));
}

}  // namespace telvaro
