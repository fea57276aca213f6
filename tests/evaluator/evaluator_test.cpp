#include "evaluator/evaluator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace telvaro {
namespace {

QString UpperAscii(QString name) {
  for (QChar& c : name)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  return name;
}

// Records in list order; the first whose upper-cased name matches wins. It
// also remembers the longest name it was asked for.
class Variables : public VariableLookup {
 public:
  Variables(std::initializer_list<std::pair<QString, double>> records) {
    for (const auto& [name, value] : records) records_.emplace_back(UpperAscii(name), value);
  }

  std::optional<double> FindUpper(QStringView upperName) const override {
    longestRequest_ = std::max(longestRequest_, upperName.size());
    for (const auto& [name, value] : records_)
      if (name == upperName) return value;
    return std::nullopt;
  }

  qsizetype LongestRequest() const { return longestRequest_; }

 private:
  std::vector<std::pair<QString, double>> records_;
  mutable qsizetype longestRequest_ = 0;
};

const Variables kNone{};
const double kPi = 3.141592653589793;

struct ValueCase {
  const char16_t* formula;
  double value;
};

void ExpectValue(const VariableLookup& variables, QStringView formula, double value, bool error) {
  SCOPED_TRACE(formula.left(60).toString().toStdString());
  const std::optional<Evaluation> result = EvaluateExpression(formula, variables);
  ASSERT_TRUE(result.has_value());
  EXPECT_DOUBLE_EQ(result->value, value);
  EXPECT_EQ(result->error, error);
}

void ExpectValue(const VariableLookup& variables, const ValueCase& c, bool error) {
  ExpectValue(variables, QStringView(c.formula), c.value, error);
}

void ExpectFailure(const VariableLookup& variables, QStringView formula) {
  SCOPED_TRACE(formula.toString().toStdString());
  EXPECT_FALSE(EvaluateExpression(formula, variables).has_value());
}

TEST(Evaluator, HonoursPrecedenceAndAssociativity) {
  const ValueCase cases[] = {
      {u"2+3*4", 14},   {u"(2+3)*4", 20}, {u"10-4-3", 3}, {u"2^3^2", 64}, {u"-2^2", 4},
      {u"2^-1", 0.5},   {u"7/2", 3.5},    {u"8/4*2", 4},  {u"2*3^2", 18}, {u"-3*-3", 9},
      {u"2 + 3 * 4", 14},
  };
  for (const ValueCase& c : cases) ExpectValue(kNone, c, false);
}

TEST(Evaluator, ComputesFunctions) {
  const ValueCase cases[] = {
      {u"SIN(PI/2)", 1},
      {u"sin(pi/2)", 1},
      {u"SIN 30", std::sin(30.0)},
      {u"SIN30", std::sin(30.0)},
      {u"SIN 30*2", std::sin(30.0) * 2},
      {u"COS 0", 1},
      {u"TAN 1", std::sin(1.0) / std::cos(1.0)},
      {u"ARCTAN 1", kPi / 4},
      {u"SQR 3+1", 10},
      {u"SQRT 16", 4},
      {u"SQRT16", 4},
      {u"ABS(0-7)", 7},
      {u"SIGN(0-3)", -1},
      {u"SIGN 0", 0},
      {u"SIGN 2", 1},
      {u"LN 1", 0},
      {u"EP 1", std::exp(1.0)},
      {u"EP(0-1000)", 0},
      {u"PI", kPi},
      {u"PI2", kPi},
      {u"PI(5)", kPi},
      {u"PI*2", 2 * kPi},
      {u"2*PI", 2 * kPi},
  };
  for (const ValueCase& c : cases) ExpectValue(kNone, c, false);
}

TEST(Evaluator, FactorialTruncatesAndTakesLow32Bits) {
  const ValueCase cases[] = {
      {u"FACT 5", 120},
      {u"FACT 5.9", 120},
      {u"FACT(0-3)", 1},
      {u"FACT(0-5.9)", 1},
      {u"FACT 0", 1},
      {u"FACT 170", 7.257415615307994e306},
      {u"FACT 4294967301", 120},  // 2^32 + 5
      {u"FACT 4294967296", 1},    // 2^32: low bits 0
      {u"FACT 2147483648", 1},    // low bits are negative
  };
  for (const ValueCase& c : cases) ExpectValue(kNone, c, false);
}

TEST(Evaluator, PowerCases) {
  const ValueCase cases[] = {
      {u"0^0", 1},
      {u"0^0.5", 0},
      {u"0^(0-0.5)", 0},
      {u"(0-2)^3", -8},
      {u"2^(0-2)", 0.25},
      {u"2^0.5", std::sqrt(2.0)},
      {u"2^1023", std::ldexp(1.0, 1023)},
      {u"10^-400", 0},
      {u"1^2147483648", 1},
  };
  for (const ValueCase& c : cases) ExpectValue(kNone, c, false);
}

TEST(Evaluator, ReadsNumbers) {
  const ValueCase cases[] = {
      {u".5", 0.5},     {u"+5", 5},       {u"2E3", 2000},    {u"2e3", 2000}, {u"1.5E2", 150},
      {u"2E-3", 0.002}, {u"5.", 5},       {u"1E-400", 0},    {u".+5", 5},    {u"+.5", 0.5},
  };
  for (const ValueCase& c : cases) ExpectValue(kNone, c, false);
}

// A malformed number gives the longest prefix that is a decimal literal, and
// the character after E belongs to the number whatever it is.
TEST(Evaluator, MalformedNumbersGiveTheirValidPrefix) {
  const ValueCase cases[] = {
      {u"1.2.3", 1.2}, {u"2E", 2}, {u"2E+", 2}, {u"2E*3", 2}, {u"2E 3", 2}, {u"1 2", 1}, {u".", 0},
  };
  for (const ValueCase& c : cases) ExpectValue(kNone, c, false);
}

// A missing operand counts as 0, consumes nothing and is not flagged.
TEST(Evaluator, MissingOperandCountsAsZero) {
  const ValueCase cases[] = {
      {u"2+", 2}, {u"3-", 3}, {u"--5", -5}, {u"2*+5", 5}, {u"++5", 5}, {u"SIN", 0}, {u"2*", 0}, {u" ", 0},
  };
  for (const ValueCase& c : cases) ExpectValue(kNone, c, false);
}

TEST(Evaluator, LeftoversAndOpenParenthesesSetTheErrorFlag) {
  const ValueCase cases[] = {
      {u"(2+3", 5},  {u"2+3)", 5},  {u"((1)", 1},  {u"x+1", 0},   {u"1E2E3", 100},
      {u"2<3", 2},   {u"1,5", 1},   {u"S IN30", 0}, {u")", 0},
  };
  for (const ValueCase& c : cases) ExpectValue(kNone, c, true);
}

TEST(Evaluator, ArithmeticFaultsAndEmptyFormulasFail) {
  const char16_t* cases[] = {
      u"",          u"+",           u"10/0",      u"0/0",       u"SQRT(0-1)", u"LN 0",
      u"LN(0-1)",   u"(0-8)^(1/3)", u"0^(0-1)",   u"0^-1",      u"10^400",    u"EP 1000",
      u"FACT 171",  u"FACT 1E19",   u"1E400",     u"2^1024",    u"SQR 1E200", u"1E300*1E300",
      u"1E308+1E308", u"(0-1)^2147483648", u"PI(1/0)", u"1/0+(",
  };
  for (const char16_t* formula : cases) ExpectFailure(kNone, QStringView(formula));
}

TEST(Evaluator, NamesMatchWithoutRegardToAsciiCase) {
  const Variables x{{"x", 4}};
  const ValueCase cases[] = {{u"X+1", 5}, {u"x+1", 5}, {u"2x", 24}};
  for (const ValueCase& c : cases) ExpectValue(x, c, false);
  EXPECT_EQ(PrepareWorkText(u"2x", x), "24");
}

struct TextCase {
  const char16_t* formula;
  const char16_t* workText;
};

void ExpectWorkText(const VariableLookup& variables, const TextCase& c) {
  SCOPED_TRACE(QString::fromUtf16(c.formula).toStdString());
  EXPECT_EQ(PrepareWorkText(QStringView(c.formula), variables), QString::fromUtf16(c.workText));
}

// A name is found wherever it ends a run of name characters, and blanks after
// a replaced name disappear.
TEST(Evaluator, ReplacesNamesTextually) {
  const Variables vars{{"x", 4}, {"y", 5}, {"n", 5}};
  const TextCase cases[] = {
      {u"MAX", u"MA4"},       {u"SIN(30)", u"SI5(30)"}, {u"XY", u"X5"},     {u"X Y", u"45"},
      {u"x + 1", u"4+ 1"},    {u"(x) ", u"(4)"},        {u"x  ", u"4"},     {u"sin(Pi)", u"SI5(PI)"},
  };
  for (const TextCase& c : cases) ExpectWorkText(vars, c);
  ExpectValue(vars, {u"SIN(30)", 0}, true);
  ExpectValue(vars, {u"X Y", 45}, false);
}

TEST(Evaluator, NegativeValuesAreInsertedWithTheirSign) {
  const Variables x{{"x", -5}};
  ExpectWorkText(x, {u"0-x", u"0--5"});
  const ValueCase cases[] = {{u"0-x", 5}, {u"x*x", 25}, {u"2^x", 0.03125}};
  for (const ValueCase& c : cases) ExpectValue(x, c, false);
}

// Inserted text is not scanned again: the E of 1E+20 is not the variable E.
TEST(Evaluator, InsertedTextIsNotRescanned) {
  const Variables vars{{"y", 1e20}, {"E", 3}};
  ExpectWorkText(vars, {u"Y", u"1E+20"});
  ExpectValue(vars, {u"Y", 1e20}, false);
}

// Values far longer than their names, in a formula beyond the buffer kept on
// the stack: the work text grows past what its first replacement made room
// for.
TEST(Evaluator, ReplacementsMayMakeALongFormulaManyTimesLonger) {
  const Variables vars{{"x", -1.0 / 3}};
  QString formula, expected;
  for (int i = 0; i < 1000; ++i) {
    formula += QStringLiteral("x*");
    expected += QStringLiteral("-0.3333333333333333*");
  }
  formula += u'x';
  expected += QStringLiteral("-0.3333333333333333");
  EXPECT_EQ(PrepareWorkText(formula, vars), expected);
}

TEST(Evaluator, FirstRecordInListOrderWins) {
  const Variables vars{{"x", 1}, {"X", 2}};
  ExpectValue(vars, {u"X", 1}, false);
}

// Ç, Ü, ç and ü keep their case, so "çay" and "ÇAY" are different names.
TEST(Evaluator, OnlyAsciiLettersChangeCase) {
  const Variables vars{{QString::fromUtf16(u"çay"), 3}};
  ExpectValue(vars, {u"çAy+1", 4}, false);
  ExpectValue(vars, {u"ÇAY+1", 0}, true);
}

TEST(Evaluator, LooksUpTheFirst80CharactersOfACandidate) {
  const QString name80(80, u'A');
  const Variables long80{{name80, 7}};
  EXPECT_EQ(PrepareWorkText(QString(name80 + "B+1"), long80), "7+1");
  EXPECT_LE(long80.LongestRequest(), 80);

  const QString name81(81, u'B');
  const Variables long81{{name81, 7}};
  EXPECT_EQ(PrepareWorkText(name81, long81), name81);
  EXPECT_LE(long81.LongestRequest(), 80);
}

TEST(Evaluator, AppliesLeadingPointAndPlusRules) {
  const TextCase cases[] = {{u".5", u"0.5"}, {u"+5", u"5"}, {u"+.5", u".5"}, {u".+5", u"0.+5"}, {u"a+b", u"A+B"}};
  for (const TextCase& c : cases) ExpectWorkText(kNone, c);
  EXPECT_FALSE(PrepareWorkText(u"", kNone).has_value());
  EXPECT_FALSE(PrepareWorkText(u"+", kNone).has_value());
}

// Deep nesting is given up with the error flag instead of exhausting the
// stack; nothing is computed while unwinding, so LN of the stand-in 0 does
// not turn it into a failure.
TEST(Evaluator, DeepNestingIsFlaggedNotFatal) {
  const int n = 100000;
  const QString deep[] = {
      QString(n, u'(') + u'1',
      QString(n, u'(') + u'1' + QString(n, u')'),
      QString("SIN").repeated(n) + u'1',
      QString("LN").repeated(n) + u'5',
      QString("-(").repeated(n) + u'1',
  };
  for (const QString& formula : deep) {
    const std::optional<Evaluation> result = EvaluateExpression(formula, kNone);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->error);
  }
  ExpectValue(kNone, QString(QString(500, u'(') + u'2' + QString(500, u')') + "^3"), 8, false);
  ExpectValue(kNone, QString(QString("ABS").repeated(500) + "(0-3)"), 3, false);
}

// A formula of digits alone is read without the parser; in parentheses the
// same number goes through the parser, and both must agree bit for bit,
// on both sides of the longest number read at once.
TEST(Evaluator, PlainNumbersReadAsTheParserReadsThem) {
  std::vector<QString> numbers = {"0", "7", "007", "0000000000000000000", "999999999999999", "9999999999999999",
                                  "100000000000000", "2147483648", "9007199254740993", "18446744073709551617"};
  std::mt19937_64 random(20261216);
  for (int k = 0; k < 2000; ++k) {
    QString digits;
    const int length = 1 + int(random() % 20);
    // Zeros, leading ones among them, and nines are frequent.
    for (int i = 0; i < length; ++i) {
      const int kind = int(random() % 3);
      digits += QChar(u'0' + (kind == 0 ? 0 : kind == 1 ? 9 : int(random() % 10)));
    }
    numbers.push_back(digits);
  }
  for (const QString& number : numbers) {
    SCOPED_TRACE(number.toStdString());
    const std::optional<Evaluation> plain = EvaluateExpression(number, kNone);
    const std::optional<Evaluation> parsed = EvaluateExpression(QString("(" + number + ")"), kNone);
    ASSERT_TRUE(plain.has_value());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(std::bit_cast<quint64>(plain->value), std::bit_cast<quint64>(parsed->value));
    EXPECT_FALSE(plain->error);
    EXPECT_FALSE(parsed->error);
  }
}

TEST(Evaluator, RoundToInt32HalvesToEvenAndKeepsLow32Bits) {
  const std::pair<double, qint32> cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-0.5, 0},
      {0.5, 0},
      {1.5, 2},
      {2.4, 2},
      {2.6, 3},
      {-2.6, -3},
      {0.49999999999999994, 0},
      {4294967306.0, 10},  // 2^32 + 10
      {2147483648.0, -2147483647 - 1},
      {-9223372036854775808.0, 0},
      {9223372036854774784.0, -1024},  // largest double below 2^63
  };
  for (const auto& [v, expected] : cases) {
    SCOPED_TRACE(v);
    EXPECT_EQ(RoundToInt32(v), expected);
  }
  const double unroundable[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), 9223372036854775808.0, -9.3e18, 1e300};
  for (double v : unroundable) EXPECT_FALSE(RoundToInt32(v).has_value()) << v;
}

}  // namespace
}  // namespace telvaro
