#pragma once

#include <QString>
#include <QStringView>

#include <optional>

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

}  // namespace telvaro
