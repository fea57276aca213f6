/*
 * Turns a diagnostic and a language into the words shown to the pupil, and a whole report into one
 * line of the message section. The wording sits in a constant table built at compile time, which
 * the lookup scans by key. The line builder goes through that same lookup, using the language
 * stored in the report, and adds the bullet and any quoted text. Nothing here changes state, so
 * the functions can be called in any order.
 */
#include "interpreter/diagnostics.h"

#include <array>

namespace telvaro {
namespace {

// One diagnostic with its wording in Azerbaijani, Russian and English, in that order in the table
// below. Some texts, such as "is not written correctly", are predicates that read properly only
// after a quoted word.
struct Entry {
  Diagnostic key;
  Translated text;
};

// The message catalogue. The last entry is ours: it ends a run that a host
// bounded by a number of statements (fuzzing, batch checks).
constexpr std::array<Entry, 13> kCatalogue{{
    {Diagnostic::MissingArgument,
     {{"dəyişənlərdən bəziləri yazılmayıb", "некоторые переменные не написаны", "some variables are not written"}}},
    {Diagnostic::BadFormula,
     {{"formul düzgün yazılmayıb və ya formuldakı bəzi dəyişənlər elan olunmayıb",
      "формула написана неправильно или некоторые переменные не объявлены в формуле",
      "formula is not written correctly or some variables are not declared in the formula"}}},
    {Diagnostic::NotWrittenCorrectly,
     {{"düzgün yazılmayıb", "написано неправильно", "is not written correctly"}}},
    {Diagnostic::NameMustBeginWithLetter,
     {{"dəyişən adı hərflə başlamalıdır", "имя переменной должно начинаться с буквы",
      "variable name must begin with a letter"}}},
    {Diagnostic::NameBadCharacters,
     {{"dəyişən adında ancaq hərflərdən, rəqəmlərdən və alt cizgi simvolundan istifadə edilməlidir",
      "имя переменной должно содержать только латинские буквы, цифры и символ подчеркивания",
      "variable name may contain only letters, digits and the underline symbol"}}},
    {Diagnostic::NameIsReservedWord,
     {{"dəyişən adı ehtiyatda saxlanmış söz ola bilməz", "имя переменной не должно быть зарезервированным словом",
      "variable name must not be a reserved word"}}},
    {Diagnostic::VariableRedeclared,
     {{"dəyişən təkrar elan olunub", "переменная повторно объявлена", "variable is redeclared"}}},
    {Diagnostic::VariableNotDeclared,
     {{"dəyişən elan olunmayıb", "переменная не объявлена", "variable is not declared"}}},
    {Diagnostic::FileNotExists,
     {{"faylı mövcud deyil", "файл не существует", "file does not exist"}}},
    {Diagnostic::MelodyNameMissing,
     {{"melodiya adı yazılmayıb", "название мелодии не написано", "melody name is not written"}}},
    {Diagnostic::OpenBracketMissing,
     {{"açılış mötərizəsi yazılmayıb", "открывающая скобка не написана", "open bracket is not written"}}},
    {Diagnostic::CloseBracketMissing,
     {{"qapanış mötərizəsi yazılmayıb", "закрывающая скобка не написана", "close bracket is not written"}}},
    {Diagnostic::StatementLimit,
     {{"proqram çox uzun çalışdı və dayandırıldı", "программа работала слишком долго и остановлена",
      "program ran too long and was stopped"}}},
}};

}  // namespace

QString DiagnosticText(Diagnostic d, Language language) {
  for (const Entry& e : kCatalogue)
    if (e.key == d) return e.text.In(language);
  // Reached only for a diagnostic without a table entry: a new enumerator compiles without one,
  // and its message would then be a bullet with no words.
  return {};
}

QString MessageLine(const Report& report) {
  const QString text = DiagnosticText(report.diagnostic, report.language);
  // Tests whether a quote is present, not whether it is empty, and so guards the dereference
  // below. VariableNotDeclared quoting x1 gives, in English: • "x1" variable is not declared.
  if (!report.quoted) return QStringLiteral("\u2022 ") + text;
  return QStringLiteral("\u2022 \"") + *report.quoted + QStringLiteral("\" ") + text;
}

}  // namespace telvaro
