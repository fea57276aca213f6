// A compiled formula against the text path it stands in for: both must give
// the same value, bit for bit, the same error flag and the same failures.

#include <gtest/gtest.h>

#include <QString>

#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "evaluator/evaluator.h"

namespace telvaro {
namespace {

QString UpperAscii(QString name) {
  for (QChar& c : name)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  return name;
}

// Records in list order, each value in a cell of its own; the first record
// whose upper-cased name matches wins.
class Cells : public VariableCells {
 public:
  Cells() = default;
  Cells(std::initializer_list<std::pair<QString, double>> records) {
    for (const auto& [name, value] : records) Declare(name, value);
  }

  void Declare(const QString& name, double value) {
    records_.push_back({name, UpperAscii(name), value});
    NamesChanged();
  }
  void Set(std::size_t record, double value) { records_[record].value = value; }
  std::size_t Size() const { return records_.size(); }

  std::optional<double> FindUpper(QStringView upperName) const override {
    const double* cell = FindUpperCell(upperName);
    if (!cell) return std::nullopt;
    return *cell;
  }
  const double* FindUpperCell(QStringView upperName) const override {
    for (const Record& r : records_)
      if (r.upper == upperName) return &r.value;
    return nullptr;
  }

  std::string Describe() const {
    std::string out;
    for (const Record& r : records_)
      out += r.name.toStdString() + "=" + QString::number(r.value, 'g', 17).toStdString() + " ";
    return out;
  }

 private:
  struct Record {
    QString name;
    QString upper;
    double value;
  };
  std::deque<Record> records_;
};

// An outcome with the value's bits, so that 0 and -0 differ.
std::string Describe(const std::optional<Evaluation>& e) {
  if (!e) return "fails";
  return QString::number(e->value, 'g', 17).toStdString() + " (bits " +
         QString::number(std::bit_cast<quint64>(e->value), 16).toStdString() + ")" + (e->error ? " flagged" : "");
}

// Evaluates through `compiled` and through the text; true when the two agree.
::testing::AssertionResult SameAsText(CompiledFormula& compiled, const QString& formula, const Cells& cells) {
  const std::string viaCompiled = Describe(compiled.Evaluate(formula, cells));
  const std::string viaText = Describe(EvaluateExpression(formula, cells));
  if (viaCompiled == viaText) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "formula \"" << formula.toStdString() << "\" with " << cells.Describe()
                                       << ": compiled " << viaCompiled << ", text " << viaText;
}

const double kInfinity = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TrickyCase {
  const char16_t* formula;
  double value;  // of the variable x
  bool throughText;
};

// Shapes the text path treats in its own way, each with the path it has to
// take: compiled, or through the text where the value changes the parse.
TEST(CompiledFormula, AgreesWithTheTextOnTrickyShapes) {
  const TrickyCase cases[] = {
      {u"x+1", 41, false},            // the loop counter
      {u"X + 1", -41, false},         // "-41+ 1"
      {u"sin x", 30, false},          // "SIN 30"
      {u"x*x", -5, false},            // "-5*-5"
      {u"0-x", -5, false},            // "0--5"
      {u"-x", -3, false},             // "--3": the second minus is binary
      {u"x^2", -3, false},            // "-3^2" is (-3)^2
      {u"2^x", -1, false},            // "2^-1"
      {u"2x", 4, true},               // "24"
      {u"2x", -4, false},             // "2-4"
      {u"x.5", 3, true},              // "3.5"
      {u"1ex", 5, true},              // "1E5"
      {u"x e", 5, true},              // "5E"
      {u"x 2", 5, true},              // "52"
      {u"5 x", 3, true},              // "5 3" reads 5
      {u"5 x", -3, false},            // "5 -3" is 2
      {u"pix", 7, false},             // "PI7" is pi
      {u"abx", 1, false},             // "AB1" stops at A
      {u"(x", 2, false},              // flagged
      {u"x)", 2, false},              // flagged
      {u"1/x", 0, false},             // fails
      {u"1/(x-x)", 3, false},         // fails
      {u"fact x", 171, false},        // fails
      {u"1E400+x", 1, false},         // fails whatever x is
      {u"LN 0*x", 1, false},          // fails whatever x is
      {u"x", -0.0, false},            // "0"
      {u"-x", 0, false},              // -0
      {u"x", 0.1 + 0.2, false},       // "0.30000000000000004"
      {u"x*3", 1.0 / 3, false},       // "0.3333333333333333*3"
      {u"x", 1e21, false},            // "1E+21"
      {u"x+1", -1.5e-7, false},       // "-1.5E-07+1"
      {u"x", 5e-324, false},          // the least subnormal
      {u"x*10", 1.7976931348623157e308, false},
      {u"x", 2147483648.0, false},
      {u"x-1", -2147483648.0, false},
      {u"x", kInfinity, true},
      {u"x", -kInfinity, true},
      {u"x", kNaN, true},
      {u"", 1, true},
      {u"+", 1, true},
  };
  for (const TrickyCase& c : cases) {
    const QString formula = QString::fromUtf16(c.formula);
    const Cells cells{{"x", c.value}};
    CompiledFormula compiled;
    // Twice: the second evaluation runs what the first one compiled.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_TRUE(SameAsText(compiled, formula, cells));
      EXPECT_EQ(compiled.WentThroughText(), c.throughText) << formula.toStdString() << " x=" << c.value;
    }
  }
}

TEST(CompiledFormula, FindsLongNamesByTheirFirst80Characters) {
  const QString name80(80, u'Q');
  const Cells cells{{name80, 7}, {QString(81, u'R'), 8}};
  const QString formulas[] = {name80 + "B+1", QString(81, u'R') + "+1", QString(81, u'r'), "1+" + name80};
  for (const QString& formula : formulas) {
    CompiledFormula compiled;
    EXPECT_TRUE(SameAsText(compiled, formula, cells));
    EXPECT_FALSE(compiled.WentThroughText());
  }
}

// A declaration can give a formula a variable it did not have: "ab" was read
// as the letter A before the variable B.
TEST(CompiledFormula, FollowsNewNames) {
  Cells cells{{"b", 2}};
  CompiledFormula compiled;
  const QString formula = "ab+1";
  EXPECT_TRUE(SameAsText(compiled, formula, cells));
  cells.Declare("AB", 5);
  EXPECT_TRUE(SameAsText(compiled, formula, cells));
  EXPECT_EQ(Describe(compiled.Evaluate(formula, cells)), "6 (bits 4018000000000000)");
}

TEST(CompiledFormula, FollowsAssignments) {
  Cells cells{{"x", 1}, {"y", 2}};
  CompiledFormula compiled;
  for (int i = -3; i <= 3; ++i) {
    cells.Set(0, i);
    cells.Set(1, i * 0.75);
    EXPECT_TRUE(SameAsText(compiled, "x*10+y", cells));
  }
}

// A moved formula keeps its programs and its variables; the one moved from
// has neither left and serves a formula of its own.
TEST(CompiledFormula, MovedFormulasKeepWorking) {
  Cells cells{{"x", 3}, {"y", -2}};
  CompiledFormula first;
  EXPECT_TRUE(SameAsText(first, "x*2", cells));
  CompiledFormula second(std::move(first));
  EXPECT_TRUE(SameAsText(second, "x*2", cells));
  cells.Set(0, -3);
  EXPECT_TRUE(SameAsText(second, "x*2", cells));
  EXPECT_TRUE(SameAsText(first, "y+1", cells));
  CompiledFormula third;
  EXPECT_TRUE(SameAsText(third, "y*y", cells));
  third = std::move(second);
  cells.Set(0, 4);
  EXPECT_TRUE(SameAsText(third, "x*2", cells));
  EXPECT_EQ(Describe(third.Evaluate(u"x*2", cells)), "8 (bits 4020000000000000)");
}

// More patterns of signs than are compiled for one formula go through the
// text.
TEST(CompiledFormula, EverySignPatternOfManyVariables) {
  Cells cells{{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"f", 0}};
  CompiledFormula compiled;
  for (int signs = 0; signs < 32; ++signs) {
    for (std::size_t k = 0; k < cells.Size(); ++k) cells.Set(k, (signs >> k) & 1 ? -double(k + 1) : double(k + 1));
    EXPECT_TRUE(SameAsText(compiled, "a-b*c^d/f", cells));
  }
}

TEST(CompiledFormula, DeepNestingGoesThroughTheText) {
  const Cells cells{{"x", 1}};
  CompiledFormula compiled;
  EXPECT_TRUE(SameAsText(compiled, QString(3000, u'(') + "x", cells));
  EXPECT_TRUE(compiled.WentThroughText());
}

// A formula whose steps hold more values at once than the stack a run keeps
// at hand: x+(x+(x+ ... ))) keeps every x until the innermost one; up to
// 64 names, which a formula compiles with at most.
TEST(CompiledFormula, ManyValuesHeldAtOnce) {
  Cells cells{{"x", 3}};
  for (const int held : {31, 32, 33, 64}) {
    QString formula = "x";
    for (int k = 1; k < held; ++k) formula = "x+(" + formula + ")";
    CompiledFormula compiled;
    for (const double value : {3.0, -2.0, 0.5}) {
      cells.Set(0, value);
      EXPECT_TRUE(SameAsText(compiled, formula, cells)) << held;
      EXPECT_FALSE(compiled.WentThroughText()) << held;
      EXPECT_EQ(compiled.Evaluate(formula, cells)->value, held * value) << held;
    }
  }
}

// ----- random formulas -----

// Names the formulas use; some are declared in a round, some are not.
const char16_t* const kNames[] = {u"x", u"y", u"n", u"i", u"ab", u"b", u"x1", u"e", u"sin", u"pi",
                                  u"\u00E7ay", u"\u00C7AY", u"q_2"};

class FormulaMaker {
 public:
  explicit FormulaMaker(std::uint64_t seed) : random_(seed) {}

  int Pick(int n) { return int(random_() % std::uint64_t(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  QString Formula() {
    QString formula = Expression(0);
    const int mutations = Chance(30) ? 1 + Pick(3) : 0;
    for (int k = 0; k < mutations; ++k) Mutate(formula);
    return formula;
  }

  QString Name() {
    QString name = QString::fromUtf16(kNames[Pick(std::size(kNames))]);
    for (QChar& c : name)
      if (Chance(50)) c = UpperAscii(c);
    return name;
  }

  double Value() {
    switch (Pick(9)) {
      case 0:
      case 1:
      case 2:
        return Pick(41) - 20;
      case 3: {
        const double edges[] = {2147483647.0, -2147483648.0, 0.0, -0.0, 2147483648.0, -2147483649.0, 1e15, 100000};
        return edges[Pick(std::size(edges))];
      }
      case 4:
        return (Pick(201) - 100) / 8.0;
      case 5: {
        const double rounding[] = {0.1, 0.1 + 0.2, 1.0 / 3, -2.0 / 3, 1e-7, -1.5e-7, 123456.789, 0.5};
        return rounding[Pick(std::size(rounding))];
      }
      case 6: {
        const double extremes[] = {1e300, -1e200, 1.7976931348623157e308, 1e21, 5e-324, 2.2250738585072014e-308,
                                   -1e-310};
        return extremes[Pick(std::size(extremes))];
      }
      case 7:
        return std::ldexp(double(Pick(1 << 20)) - (1 << 19), Pick(80) - 40);
      default: {
        const double special[] = {kInfinity, -kInfinity, kNaN, 1, -1};
        return special[Pick(std::size(special))];
      }
    }
  }

 private:
  static QChar UpperAscii(QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; }

  QString Blank() { return Chance(75) ? QString() : QString(1 + Pick(2), u' '); }

  // Every written form the number reader accepts, and some it half accepts.
  QString Number() {
    static const char* const forms[] = {"7",   "42",    "0",      "3.25",   "5.",      ".5",       "1E3",
                                        "2e-3", "1.5E+2", "2E",     "1.2.3",  "0007",    "1E400",    "1E-400",
                                        "2147483648", "123456789012345678901234", "9.99", "1e", "3E2E1", "0.1"};
    return QString::fromLatin1(forms[Pick(std::size(forms))]);
  }

  QString Function() {
    static const char* const names[] = {"abs", "sqrt", "sqr", "sin", "cos", "tan", "arctan",
                                        "pi",  "ln",   "ep",  "fact", "sign"};
    QString name = QString::fromLatin1(names[Pick(std::size(names))]);
    if (Chance(50)) name = name.toUpper();
    return name;
  }

  QString Operand(int depth) {
    const int choice = depth > 4 ? Pick(2) : Pick(7);
    switch (choice) {
      case 0:
        return Number();
      case 1:
        return Name();
      case 2:
        return "(" + Blank() + Expression(depth + 1) + Blank() + (Chance(90) ? ")" : "");
      case 3:
        return Function() + Blank() + Operand(depth + 1);
      case 4:
        return "-" + Blank() + Operand(depth + 1);
      case 5:
        return "+" + Operand(depth + 1);
      default:
        // Glued: a name after a number or a name, or a number after a name.
        return Chance(50) ? Number() + Name() : Name() + Number();
    }
  }

  QString Expression(int depth) {
    static const char operators[] = "+-*/^";
    QString expression = Operand(depth);
    const int more = Pick(depth == 0 ? 4 : 3);
    for (int k = 0; k < more; ++k)
      expression += Blank() + QChar(operators[Pick(5)]) + Blank() + Operand(depth);
    return expression;
  }

  void Mutate(QString& formula) {
    static const QString alphabet = QString::fromUtf16(u"0123456789.Ee+-*/^() xXyYnNaAbB<,=\u0416\u00E7_");
    const int at = formula.isEmpty() ? 0 : Pick(int(formula.size()) + 1);
    const QChar c = alphabet[Pick(int(alphabet.size()))];
    switch (Pick(3)) {
      case 0:
        formula.insert(at, c);
        break;
      case 1:
        if (at < formula.size()) formula.remove(at, 1);
        break;
      default:
        if (at < formula.size()) formula[at] = c;
        break;
    }
  }

  std::mt19937_64 random_;
};

// Random formulas, each evaluated in several rounds of random values; one
// round in the middle declares a further name. Each formula has a seed of
// its own, printed with a disagreement.
TEST(CompiledFormula, AgreesWithTheTextOnRandomFormulas) {
  constexpr std::uint64_t kSeed = 20261216;
  constexpr int kFormulas = 40000;
  constexpr int kRounds = 6;
  int compiledEvaluations = 0;
  int evaluations = 0;
  for (int f = 0; f < kFormulas; ++f) {
    const std::uint64_t seed = kSeed + std::uint64_t(f);
    FormulaMaker maker(seed);
    const QString formula = maker.Formula();
    Cells cells;
    const int declared = maker.Pick(5);
    for (int k = 0; k < declared; ++k) cells.Declare(maker.Name(), maker.Value());
    CompiledFormula compiled;
    for (int round = 0; round < kRounds; ++round) {
      if (round == kRounds / 2) cells.Declare(maker.Name(), maker.Value());
      for (std::size_t k = 0; k < cells.Size(); ++k)
        if (maker.Chance(70)) cells.Set(k, maker.Value());
      ASSERT_TRUE(SameAsText(compiled, formula, cells)) << " (seed " << seed << ", round " << round << ")";
      ++evaluations;
      compiledEvaluations += !compiled.WentThroughText();
    }
  }
  // A sample that mostly went through the text would compare the text with
  // itself.
  EXPECT_GT(compiledEvaluations, evaluations / 2);
}

}  // namespace
}  // namespace telvaro
