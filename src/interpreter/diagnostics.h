#pragma once

#include <QString>

namespace telvaro {

enum class Diagnostic {
  MissingArgument,
  BadFormula,
  NotWrittenCorrectly,
  NameMustBeginWithLetter,
  NameBadCharacters,
  NameIsReservedWord,
  VariableRedeclared,
  VariableNotDeclared,
  FileNotExists,
  MelodyNameMissing,
  OpenBracketMissing,
  CloseBracketMissing,
  StatementLimit,
};

// The catalogue text in UI language 0 (Azerbaijani), 1 (Russian) or 2
// (English); empty for other indices.
QString DiagnosticText(Diagnostic d, int language);
// A whole message-section line: the bullet, a blank, then either the text
// alone or the quoted offending text, a blank and the catalogue text.
QString MessageLine(Diagnostic d, int language);
QString MessageLine(Diagnostic d, int language, const QString& quoted);

}  // namespace telvaro
