/*
 * Turns a report of the interpreter into advice for a pupil, in the language asked for.
 * MessageHelp first lets the special cases look at the quoted text for a known slip, and falls
 * back to the general table, which has one text per diagnostic. Fill then puts the quoted text and
 * the command words into the chosen pattern. An empty string means "no advice from here" at each
 * stage and passes the search on to the next one.
 */
#include "shell/code_section/message_help.h"

#include <algorithm>
#include <array>
#include <vector>

#include "interpreter/keywords.h"

namespace telvaro {
namespace {

// The table is searched from the top and the first match is used, so a second entry for the same
// diagnostic would never be reached.
struct HelpEntry {
  Diagnostic diagnostic;
  Translated text;
};

// One explanation per message. %1 is the quoted text of the message; %2 is
// a command word in the window's language, named above the entry.
const HelpEntry kHelp[] = {
    // %2 forward
    {Diagnostic::MissingArgument,
     {{"Komandadan sonra qiymət yazılmalıdır, amma orada heç nə yoxdur. Qiyməti komandadan sonra, boşluqla "
       "yaz, məsələn: %2 50",
       "После команды нужно написать значение, а там ничего нет. Напиши значение после команды через пробел, "
       "например: %2 50",
       "The command needs a value after it, but nothing is written there. Write the value after the command, "
       "with a blank between them, for example: %2 50"}}},
    // %2 variable
    {Diagnostic::BadFormula,
     {{"Telvaro \"%1\" formulunu hesablaya bilmir. Yoxla: hər ( üçün ) varmı, iki ədədin arasında işarə "
       "durubmu, formuldakı hər dəyişən əvvəlcə \"%2\" ilə elan olunubmu?",
       "Telvaro не может вычислить «%1». Проверь: у каждой ( есть своя )? Между двумя числами стоит знак? "
       "Каждая переменная в формуле сначала объявлена словом «%2»?",
       "Telvaro cannot work out \"%1\". Check: does every ( have its )? Is there a sign between two numbers? "
       "Was every variable in it declared with \"%2\" first?"}}},
    {Diagnostic::NotWrittenCorrectly,
     {{"Telvaro \"%1\" sözünü tanımır. Onun necə yazıldığını yoxla və komanda ilə ondan sonra gələnin arasında "
       "boşluq burax.",
       "Telvaro не знает слова «%1». Проверь, как оно написано, и оставь пробел между командой и тем, что идёт "
       "после неё.",
       "Telvaro does not know the word \"%1\". Check how it is spelt, and leave a blank between a command and "
       "what comes after it."}}},
    {Diagnostic::NameMustBeginWithLetter,
     {{"Dəyişənin adı hərflə başlamalıdır. Əvvələ hərf qoy, məsələn, 1a yox, a1 yaz.",
       "Имя переменной должно начинаться с буквы. Поставь букву первой, например, пиши a1, а не 1a.",
       "A variable's name must begin with a letter. Put a letter first, for example a1 instead of 1a."}}},
    {Diagnostic::NameBadCharacters,
     {{"Dəyişənin adında ancaq latın hərfləri, rəqəmlər və _ işarəsi ola bilər, boşluq və başqa işarələr olmaz. "
       "Məsələn: my_turn",
       "В имени переменной могут быть только латинские буквы, цифры и знак _, без пробелов и других знаков. "
       "Например: my_turn",
       "A variable's name may have only Latin letters, digits and the sign _, no blanks and no other signs. "
       "For example: my_turn"}}},
    {Diagnostic::NameIsReservedWord,
     {{"\"%1\" Telvaro-nun komanda üçün işlətdiyi sözdür. Dəyişənə başqa ad ver.",
       "«%1» — это слово, которым Telvaro называет команду. Дай переменной другое имя.",
       "\"%1\" is a word Telvaro uses for a command. Give the variable another name."}}},
    {Diagnostic::VariableRedeclared,
     {{"\"%1\" dəyişəni artıq elan olunub. Hər dəyişəni bir dəfə elan et; ona yeni qiymət vermək üçün %1 = 5 "
       "kimi yaz. Elan təkrarlanan blokun içindədirsə, onu blokdan əvvələ köçür.",
       "Переменная «%1» уже объявлена. Объявляй каждую переменную один раз, а чтобы дать ей новое значение, "
       "пиши, например, %1 = 5. Если объявление стоит внутри повторяемого блока, перенеси его перед блоком.",
       "The variable \"%1\" was declared already. Declare each variable only once; to give it a new value "
       "write, for example, %1 = 5. If the declaration is inside a block that repeats, move it before the "
       "block."}}},
    // %2 variable
    {Diagnostic::VariableNotDeclared,
     {{"Telvaro \"%1\" adlı dəyişəni tanımır. Əvvəlcə, bu sətirdən yuxarıda, onu elan et: %2 %1",
       "Telvaro не знает переменной «%1». Сначала объяви её выше этой строки: %2 %1",
       "Telvaro does not know a variable named \"%1\". Declare it first, above this line: %2 %1"}}},
    {Diagnostic::FileNotExists,
     {{"\"%1\" adlı melodiya yoxdur. Adını yoxla və ya əvvəlcə melodiyanı musiqi redaktorunda yarat və saxla.",
       "Мелодии с названием «%1» нет. Проверь название или сначала сочини и сохрани мелодию в музыкальном "
       "редакторе.",
       "There is no melody called \"%1\". Check its name, or first make the melody in the music editor and save "
       "it."}}},
    // %2 music
    {Diagnostic::MelodyNameMissing,
     {{"Komandadan sonra melodiyanın adını, vergül və templi yaz, məsələn: %2 mahnı, 120",
       "После команды напиши название мелодии, запятую и темп, например: %2 песня, 120",
       "Write the melody's name after the command, then a comma and the tempo, for example: %2 song, 120"}}},
    // %2 if
    {Diagnostic::OpenBracketMissing,
     {{"Şərt ( ilə başlamalıdır. Onu belə yaz: %2 (x < 5) [ ... ]",
       "Условие должно начинаться с (. Пиши его так: %2 (x < 5) [ ... ]",
       "The condition must begin with (. Write it like this: %2 (x < 5) [ ... ]"}}},
    // %2 if
    {Diagnostic::CloseBracketMissing,
     {{"Şərt [ işarəsindən əvvəl ) ilə bitməlidir. Onu belə yaz: %2 (x < 5) [ ... ]",
       "Условие должно заканчиваться ) перед знаком [. Пиши его так: %2 (x < 5) [ ... ]",
       "The condition must end with ) before the [. Write it like this: %2 (x < 5) [ ... ]"}}},
    {Diagnostic::StatementLimit,
     {{"Proqram çox uzun çalışdı və dayandırıldı. Yoxla, təkrar sayı həddən artıq böyük deyil ki?",
       "Программа работала слишком долго и была остановлена. Проверь, не слишком ли большое число повторов.",
       "The program ran for too long and was stopped. Check whether a repeat count is far too large."}}},
};

// "forward-10": normalisation takes out the blank in "forward -10", and
// the command and the number become one word. %1 the word, %2 the fix.
constexpr Translated kGluedMinus{
    {"Mənfi (-) işarəsi komandaya yapışır: Telvaro \"%1\" yazısını tanımadığı bir söz kimi oxuyur. Sıfırdan "
     "kiçik ədədi mötərizədə formul kimi yaz: %2",
     "Знак минус (-) прилипает к команде: Telvaro читает «%1» как одно незнакомое слово. Число меньше нуля "
     "напиши формулой в скобках: %2",
     "The minus sign (-) sticks to the command: Telvaro reads \"%1\" as one word it does not know. Write a "
     "number below zero as a formula in brackets: %2"}};
// Here %2 is the command and the number with a blank between them: "forward+10" is answered with
// "forward 10".
constexpr Translated kGluedPlus{
    {"Üstəgəl (+) işarəsi komandaya yapışır: Telvaro \"%1\" yazısını tanımadığı bir söz kimi oxuyur. Ədədin "
     "önündə + lazım deyil: %2",
     "Знак плюс (+) прилипает к команде: Telvaro читает «%1» как одно незнакомое слово. Перед числом + не "
     "нужен: %2",
     "The plus sign (+) sticks to the command: Telvaro reads \"%1\" as one word it does not know. A number "
     "needs no + in front of it: %2"}};
// A word a letter or two away from a command. %1 the word, %2 the command.
constexpr Translated kMisspelt{{"Telvaro \"%1\" sözünü tanımır. Bəlkə \"%2\" yazmaq istəyirdin?",
                                "Telvaro не знает слова «%1». Может быть, ты хотел написать «%2»?",
                                "Telvaro does not know the word \"%1\". Did you mean \"%2\"?"}};
// A block's bracket where a statement should begin. %2 repeat, %3 if.
constexpr Translated kStrayBracket{
    {"Telvaro komandanın başlamalı olduğu yerdə [ tapdı. Yoxla: hər [ üçün ] varmı və hər [ %2 komandasının "
     "sayından və ya %3 komandasının şərtindən dərhal sonra gəlirmi?",
     "Telvaro нашёл [ там, где должна начинаться команда. Проверь: у каждой [ есть своя ]? Каждая [ стоит "
     "сразу после числа повторов команды %2 или условия команды %3?",
     "Telvaro found a [ where a command should begin. Check: does every [ have its ]? Does every [ come right "
     "after the count of %2 or the condition of %3?"}};
// An else that follows no block of an if. %1 the word, %3 if.
constexpr Translated kLoneElse{
    {"\"%1\" sözü %3 komandasının blokunu bağlayan ] işarəsindən dərhal sonra gəlməlidir: %3 (x < 5) [ ... ] %1 [ ... ]",
     "Слово «%1» должно стоять сразу после ], которая закрывает блок команды %3: %3 (x < 5) [ ... ] %1 [ ... ]",
     "The word \"%1\" must come right after the ] that closes the block of %3: %3 (x < 5) [ ... ] %1 [ ... ]"}};

// A number or a formula where a statement should begin: the argument
// before it ended at a blank ("forward 10 5", "forward 100*SIN 30"). %1 the
// word.
constexpr Translated kNumberAfterArgument{
    {"Telvaro \"%1\" yazısını komandanın başlamalı olduğu yerdə tapdı. Komandadan sonrakı ədəd və ya formul ilk "
     "boşluqda bitir: formulu boşluqsuz yaz, məsələn 10*5 və ya SIN(30), və hər komandanı öz sözü ilə başla.",
     "Telvaro нашёл «%1» там, где должна начинаться команда. Число или формула после команды кончается на первом "
     "пробеле: пиши формулу без пробелов, например 10*5 или SIN(30), и начинай каждую команду с её слова.",
     "Telvaro found \"%1\" where a command should begin. The number or formula after a command ends at the first "
     "blank: write a formula without blanks, for example 10*5 or SIN(30), and begin every command with its "
     "word."}};
// An assignment with nothing before its "=", as "variable x = 5" leaves
// one. %2 variable.
constexpr Translated kNoNameBeforeEquals{
    {"\"=\" işarəsindən əvvəl ad yoxdur. Dəyişən qiymətini ayrıca komanda ilə alır: əvvəlcə %2 x, sonra yeni "
     "sətirdə x = 5 yaz.",
     "Перед знаком «=» нет имени. Переменная получает значение отдельной командой: сначала %2 x, потом на новой "
     "строке x = 5.",
     "There is no name before the \"=\". A variable gets its value in a command of its own: first %2 x, then on "
     "a new line x = 5."}};
// A formula that divides by a written zero. %1 the formula.
constexpr Translated kDivisionByZero{
    {"\"%1\" formulunda ədəd sıfıra bölünür, bunu heç kim hesablaya bilməz. Sıfırdan başqa ədədə böl.",
     "В формуле «%1» число делится на ноль, а этого не может вычислить никто. Дели на число, не равное нулю.",
     "In \"%1\" a number is divided by zero, which nobody can work out. Divide by a number other than zero."}};

// `text` with %1, %2 and %3 replaced in one pass, so that a value that
// itself holds a marker stays as it is.
QString Fill(const QString& text, const std::array<QString, 3>& values) {
  // The output is never scanned again, and that is what keeps markers inside a value untouched. A
  // caller that passes two values leaves the third empty, so a %3 in its pattern would vanish
  // without a trace.
  QString out;
  out.reserve(text.size() + 64);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The length is checked before the next character is read, so a % at the very end is copied as
    // it is. So is a % before anything but 1, 2 or 3.
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'3') {
      out += values[std::size_t(text[i + 1].unicode() - u'1')];
      // Skips the digit; the loop's own step skips the percent sign.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Counts the fewest letters to insert, delete or replace to turn one word into the other. A single
// row is kept: after pass i, row[j] is the distance between the first i letters of a and the first
// j of b. "forwrd" and "forward" are 1 apart; two swapped neighbours, as in "fowrard", count as 2.
int EditDistance(const QString& a, const QString& b) {
  std::vector<int> row(std::size_t(b.size()) + 1);
  // From no letters at all, reaching the first j letters of b takes j insertions.
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = int(j);
  for (qsizetype i = 1; i <= a.size(); ++i) {
    // Holds the previous pass's value for one column to the left, which the row itself no longer
    // has once it is overwritten.
    int diagonal = row[0];
    row[0] = int(i);
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const int above = row[std::size_t(j)];
      row[std::size_t(j)] = std::min({above + 1, row[std::size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // The old value of this column becomes the diagonal of the next, so it has to be saved
      // before the row is changed.
      diagonal = above;
    }
  }
  return row.back();
}

// The command spelling nearest to `word`, when it is near enough to be a
// slip of the finger: one letter off in a short word, two in a longer one.
QString NearestCommand(const QString& word) {
  // The empty word needs its own test, as all_of is true for it. Words with digits or signs get no
  // suggestion: "forward10" is left to the general help.
  if (word.isEmpty() || !std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); })) return {};
  // Both sides are case-folded, so a difference in capitals does not use up the allowance.
  const QString folded = FoldCase(word);
  // A word of four letters may be one step off, a word of five two. With two steps allowed, a very
  // short word would resemble almost any short command.
  const int allowed = folded.size() <= 4 ? 1 : 2;
  QString best;
  // One more than allowed, so that the strict comparison below accepts distances up to the limit.
  // On a tie the spelling that comes first in the table stays.
  int bestDistance = allowed + 1;
  for (const CommandRow& row : CommandTable()) {
    // The window's language plays no part here: each spelling in the table is tried, and the
    // suggestion is the one closest to what was typed.
    for (const char* spelling : row.spellings) {
      const QString candidate = QString::fromUtf8(spelling);
      const int distance = EditDistance(folded, FoldCase(candidate));
      if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
  }
  return best;
}

// The help for a word that is no command, by what the word looks like.
QString NotACommandHelp(const QString& word, Language language) {
  const QString ifWord = CommandSpelling(Command::kIf, language);
  const QString repeatWord = CommandSpelling(Command::kRepeat, language);
  const auto sign = std::find_if(word.begin(), word.end(), [](QChar c) { return c == u'-' || c == u'+'; });
  // Without a sign this is the word's length, and the test below then fails on its second part
  // before the word is cut.
  const qsizetype at = sign - word.begin();
  // The sign must have something on both sides, and what stands before it must be a command.
  // "forward-10" passes with at = 7, while "x-5" goes on to the later checks unless x is a
  // command.
  if (at > 0 && at + 1 < word.size() && FindCommand(QStringView(word).left(at)) != Command::kNotACommand) {
    const QString command = word.left(at);
    const QString rest = word.mid(at + 1);
    if (*sign == u'-')
      return Fill(kGluedMinus.In(language), {word, command + QStringLiteral(" (0-") + rest + QLatin1Char(')')});
    return Fill(kGluedPlus.In(language), {word, command + QLatin1Char(' ') + rest});
  }
  if (word.startsWith(u'[')) return Fill(kStrayBracket.In(language), {word, repeatWord, ifWord});
  // Has to come before the search for a near command: an else is a command itself, at distance 0,
  // and the pupil would be asked whether the word just written was meant.
  if (FindCommand(word) == Command::kElse) return Fill(kLoneElse.In(language), {word, repeatWord, ifWord});
  if (const QString near = NearestCommand(word); !near.isEmpty())
    return Fill(kMisspelt.In(language), {word, near});
  // Nothing fits, so the general text for an unknown word is used.
  return {};
}

// Whether the formula divides by a zero written as such: "/0", "/0.0",
// "/(0)". A divisor that is a variable or a calculation is left to the
// general help: its value is the run's, which the help does not know.
bool DividesByWrittenZero(const QString& formula) {
  // Checks the bounds on each look, so the scans below can run up to the end of the formula and
  // simply stop there.
  const auto Is = [&formula](qsizetype i, char16_t c) { return i < formula.size() && formula[i] == c; };
  // Each slash is tried in turn, so in "1/x+2/0" the second one is found.
  for (qsizetype at = formula.indexOf(u'/'); at >= 0; at = formula.indexOf(u'/', at + 1)) {
    qsizetype i = at + 1;
    qsizetype open = 0;
    for (; Is(i, u'('); ++i) ++open;
    bool zero = false;
    // A point alone does not make a zero; at least one 0 must be there. In "/0.5" this stops at
    // the 5, which the test for a number that goes on then rejects.
    for (; Is(i, u'0') || Is(i, u'.'); ++i)
      if (formula[i] == u'0') zero = true;
    // Closes no more brackets than were opened after the slash, so in "(5/0)" the last one is left
    // alone. In "/(0+1)" the bracket is still open at the plus, and the divisor is not taken for a
    // zero.
    for (; open > 0 && Is(i, u')'); ++i) --open;
    const bool numberGoesOn = i < formula.size() && formula[i].isLetterOrNumber();
    if (zero && open == 0 && !numberGoesOn) return true;
  }
  return false;
}

// A bracket or a leading point counts too, for formulas such as "(x+1)" and numbers such as ".5".
// A leading minus does not, so "-5" goes on to the help for unknown words.
bool StartsLikeANumber(const QString& word) {
  return !word.isEmpty() && (word[0].isDigit() || word[0] == u'.' || word[0] == u'(');
}

// The help for a case that the message's general help would mislead about;
// empty when the general help fits.
QString SpecialCaseHelp(const Report& report, const QString& quoted, Language language) {
  switch (report.diagnostic) {
    case Diagnostic::NotWrittenCorrectly:
      // Tested before the word is treated as a misspelt command, since advice on spelling would
      // not help with the 5 in "forward 10 5".
      if (StartsLikeANumber(quoted)) return Fill(kNumberAfterArgument.In(language), {quoted});
      return NotACommandHelp(quoted, language);
    case Diagnostic::VariableNotDeclared:
      // A report without quoted text is not the same as one that quotes an empty name. The first
      // keeps the general help; the second means that nothing stood before the "=".
      if (report.quoted && quoted.trimmed().isEmpty())
        return Fill(kNoNameBeforeEquals.In(language), {quoted, CommandSpelling(Command::kVariable, language)});
      return {};
    case Diagnostic::BadFormula:
      if (DividesByWrittenZero(quoted)) return Fill(kDivisionByZero.In(language), {quoted});
      return {};
    default:
      return {};
  }
}

}  // namespace

QString MessageHelp(const Report& report, Language language) {
  // A report that quotes nothing fills %1 with an empty string.
  const QString quoted = report.quoted.value_or(QString());
  if (QString special = SpecialCaseHelp(report, quoted, language); !special.isEmpty()) return special;
  for (const HelpEntry& entry : kHelp) {
    if (entry.diagnostic != report.diagnostic) continue;
    // Picks the word for %2 as noted above the entries of the table. Forward serves the entry on a
    // missing argument and does no harm to texts without a %2. A new entry that shows another
    // command needs its own case below, or its example will name forward.
    Command example = Command::kForward;
    switch (report.diagnostic) {
      case Diagnostic::BadFormula:
      case Diagnostic::VariableNotDeclared: example = Command::kVariable; break;
      case Diagnostic::MelodyNameMissing: example = Command::kMusic; break;
      case Diagnostic::OpenBracketMissing:
      case Diagnostic::CloseBracketMissing: example = Command::kIf; break;
      default: break;
    }
    return Fill(entry.text.In(language), {quoted, CommandSpelling(example, language)});
  }
  // A diagnostic without an entry gives an empty text, and a hover over a mark that has nothing
  // else to say then shows no tip.
  return {};
}

}  // namespace telvaro
