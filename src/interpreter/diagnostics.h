#pragma once

#include <QString>

#include <optional>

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

// One message of a run. It keeps what went wrong apart from the words that
// say so, so that the window can explain the message without reading its
// line back.
struct Report {
  Diagnostic diagnostic;
  // The window's language at the moment the message was made: a message
  // stays in it when the pupil switches language later.
  Language language;
  // The pupil's text the message is about; a message may quote an empty
  // text, which shows as "" where one that quotes nothing shows no quotes.
  std::optional<QString> quoted;
  bool operator==(const Report&) const = default;
};

// A whole message-section line: the bullet, a blank, then either the text
// alone or the quoted offending text, a blank and the catalogue text.
QString MessageLine(const Report& report);

}  // namespace telvaro
