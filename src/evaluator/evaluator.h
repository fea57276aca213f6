#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace telvaro {

// The variables a formula can name. A formula looks names up with their ASCII
// letters upper-cased; the first record in list order wins.
class VariableLookup {
 public:
  virtual ~VariableLookup() = default;
  // `upperName` is already upper-cased (ASCII letters only) and at most 80
  // characters long. Returns the value of the first matching record.
  virtual std::optional<double> FindUpper(QStringView upperName) const = 0;
};

// A lookup that keeps each value in a cell of its own, so that a compiled
// formula reads its variables without looking their names up every time.
class VariableCells : public VariableLookup {
 public:
  // The cell holding the value FindUpper(upperName) gives, or nullptr when
  // FindUpper gives none. The cell follows every assignment and stays valid
  // while NamesVersion() is unchanged.
  virtual const double* FindUpperCell(QStringView upperName) const = 0;
  // Changes whenever a name is added or removed.
  quint64 NamesVersion() const { return namesVersion_; }

 protected:
  // To be called whenever a name is added or removed.
  void NamesChanged() { ++namesVersion_; }

 private:
  quint64 namesVersion_ = 0;
};

// Value and error flag of an evaluation that produced a value. `error` means
// characters were left over or a parenthesis stayed open; the value is then
// what had been computed when parsing stopped.
struct Evaluation {
  double value = 0;
  bool error = false;
};

// Computes a formula. std::nullopt is a failure: an arithmetic fault (division
// by zero, a result beyond the double range, a root or logarithm of a bad
// argument) or an empty formula.
std::optional<Evaluation> EvaluateExpression(QStringView formula, const VariableLookup& variables);

// A formula read once and evaluated many times, with exactly the outcome of
// EvaluateExpression. Its variables are found once per NamesVersion() and
// read from their cells; the formula is parsed once for each pattern of
// signs of their values. Shapes whose parse a value could change (a value
// glued to a digit, as in 2x, or to the E of an exponent) and values that
// are not finite go through the text instead.
class CompiledFormula {
 public:
  CompiledFormula();
  CompiledFormula(CompiledFormula&&) noexcept;
  CompiledFormula& operator=(CompiledFormula&&) noexcept;
  ~CompiledFormula();

  // `formula` is the same text at every call.
  std::optional<Evaluation> Evaluate(QStringView formula, const VariableCells& variables);

  // Whether the last evaluation had to go through the text, for tests.
  bool WentThroughText() const { return wentThroughText_; }

  // Known to the implementation only.
  struct Program;

 private:

  // Finds the variables the formula names under the current names.
  void Resolve(QStringView formula, const VariableCells& variables, quint64 version);
  // The program for a pattern of signs, compiled when first met; nullptr
  // once too many patterns have been met.
  const Program* ProgramFor(QStringView formula, const VariableCells& variables, quint64 signs);

  std::optional<quint64> version_;
  // Only the text serves: too many variables, or the formula fails before parsing.
  bool textOnly_ = false;
  bool wentThroughText_ = false;
  // The cells of the variables the formula names, in the order of the text.
  std::vector<const double*> cells_;
  // One program for each pattern of signs met so far; the last one used,
  // if any, which a loop's next evaluation mostly uses again.
  std::vector<Program> programs_;
  const Program* last_ = nullptr;
};

// The textual replacement of variable names by the decimal text of their
// values (exposed for tests): upper-cases ASCII letters, applies the leading
// "." and "+" rules and replaces names. Returns std::nullopt for a formula that
// fails before parsing (empty, or only "+").
std::optional<QString> PrepareWorkText(QStringView formula, const VariableLookup& variables);

// The characters of variable names: a name begins with a letter (A-Z, a-z,
// Ç, Ü, ç, ü) and goes on with letters, digits and "_". No other letter
// counts, so that a formula finds names by these characters alone.
bool IsNameLetter(char16_t c);
bool IsNameCharacter(char16_t c);

// Rounds to the nearest integer, exact halves to the even neighbour, and
// reduces the result to its low 32 bits. std::nullopt when `v` lies outside
// the 64-bit signed range (or is not a number) and cannot be rounded.
std::optional<qint32> RoundToInt32(double v);
// RoundToInt32 of a value that need not be a whole number of the 32-bit range.
std::optional<qint32> RoundToInt32Slowly(double v);
// Most values are whole numbers of this range already.
inline std::optional<qint32> RoundToInt32(double v) {
  if (v >= -2147483648.0 && v <= 2147483647.0) {
    const auto whole = static_cast<qint32>(v);
    if (whole == v) return whole;
  }
  return RoundToInt32Slowly(v);
}

}  // namespace telvaro
