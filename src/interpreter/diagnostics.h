#pragma once

#include <QString>

#include "interpreter/language.h"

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

QString DiagnosticText(Diagnostic d, Language language);
// A whole message-section line: the bullet, a blank, then either the text
// alone or the quoted offending text, a blank and the catalogue text.
QString MessageLine(Diagnostic d, Language language);
QString MessageLine(Diagnostic d, Language language, const QString& quoted);

}  // namespace telvaro
