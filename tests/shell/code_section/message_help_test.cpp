/*
 * Checks the help that explains an interpreter message. MessageHelp takes a Report, which holds a
 * diagnostic, the language its message was made in and an optional quoted text, and answers in the
 * language asked for. Hand-made reports pin down exact wordings, filled-in placeholders and the
 * independence from the message's language. Short programs are also run through a real
 * Interpreter, where ReportingHost keeps the first report for MessageHelp. The helps from those
 * runs are collected over the cases and languages and then searched together, so a phrase that
 * leaks into an unrelated help is noticed.
 */
#include "shell/code_section/message_help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

#include "interpreter/keywords.h"
#include "support/test_host.h"

namespace telvaro {
namespace {

// The loop below sees only the diagnostics listed here, so a new one has to be added by hand to be
// covered.
constexpr Diagnostic kAll[] = {
    Diagnostic::MissingArgument,     Diagnostic::BadFormula,          Diagnostic::NotWrittenCorrectly,
    Diagnostic::NameMustBeginWithLetter, Diagnostic::NameBadCharacters, Diagnostic::NameIsReservedWord,
    Diagnostic::VariableRedeclared,  Diagnostic::VariableNotDeclared, Diagnostic::FileNotExists,
    Diagnostic::MelodyNameMissing,   Diagnostic::OpenBracketMissing,  Diagnostic::CloseBracketMissing,
    Diagnostic::StatementLimit,
};

// Whatever language the message was made in, the help is in the window's
// language, and it is more than the message repeated.
TEST(MessageHelp, ExplainsEveryMessageInEachLanguage) {
  for (const Language made : kLanguages) {
    for (const Language shown : kLanguages) {
      for (const Diagnostic d : kAll) {
        // "q1" is quoted for each diagnostic, also for those whose help has no use for it. It
        // holds no percent sign, which the check for leftover placeholders relies on.
        const QString help = MessageHelp({d, made, QStringLiteral("q1")}, shown);
        EXPECT_FALSE(help.isEmpty()) << int(d);
        // With made equal to shown this catches a help that merely repeats the message; with two
        // different languages it catches message text carried over untranslated.
        EXPECT_FALSE(help.contains(DiagnosticText(d, made))) << int(d);
        // A percent sign left in the help would be a placeholder that nothing replaced.
        EXPECT_FALSE(help.contains(QLatin1Char('%'))) << help.toStdString();
        // The same diagnostic reported in the shown language must give the identical help, so the
        // report's own language cannot influence the result.
        EXPECT_EQ(help, MessageHelp({d, shown, QStringLiteral("q1")}, shown));
      }
    }
  }
}

// The unknown word is examined for a likely cause before the general help is used. A sign stuck to
// a command, a near miss of a command, a stray bracket and a misplaced else each have their own
// text. The general help remains for words such as "banana", and for "x-", where no command stands
// before the sign.
TEST(MessageHelp, TellsTheCauseOfAWordThatIsNoCommand) {
  struct Case {
    const char* word;
    Language language;
    const char* help;
  };
  // The advice is built from the word itself: "forward-10" is cut at the minus into forward and
  // 10, giving forward (0-10), while "forward+5" simply loses its sign and gives forward 5. The
  // language of the help does not limit which commands are recognised: "напрво" is matched to
  // "направо" in an English help. "FORWRD" finds "forward", so letter case does not stop a match,
  // yet the help quotes the word as it was written.
  const Case cases[] = {
      {"forward-10", Language::English,
       "The minus sign (-) sticks to the command: Telvaro reads \"forward-10\" as one word it does not know. Write "
       "a number below zero as a formula in brackets: forward (0-10)"},
      {"right-x", Language::English,
       "The minus sign (-) sticks to the command: Telvaro reads \"right-x\" as one word it does not know. Write a "
       "number below zero as a formula in brackets: right (0-x)"},
      {"irəli-10", Language::Russian,
       "Знак минус (-) прилипает к команде: Telvaro читает «irəli-10» как одно незнакомое слово. Число меньше "
       "нуля напиши формулой в скобках: irəli (0-10)"},
      {"forward+5", Language::English,
       "The plus sign (+) sticks to the command: Telvaro reads \"forward+5\" as one word it does not know. A "
       "number needs no + in front of it: forward 5"},
      {"forwrd", Language::English, "Telvaro does not know the word \"forwrd\". Did you mean \"forward\"?"},
      {"FORWRD", Language::Azerbaijani, "Telvaro \"FORWRD\" sözünü tanımır. Bəlkə \"forward\" yazmaq istəyirdin?"},
      {"напрво", Language::English, "Telvaro does not know the word \"напрво\". Did you mean \"направо\"?"},
      {"[forward", Language::English,
       "Telvaro found a [ where a command should begin. Check: does every [ have its ]? Does every [ come right "
       "after the count of repeat or the condition of if?"},
      {"else", Language::English,
       "The word \"else\" must come right after the ] that closes the block of if: if (x < 5) [ ... ] else [ ... ]"},
      // Far from every command: the general help.
      {"banana", Language::English,
       "Telvaro does not know the word \"banana\". Check how it is spelt, and leave a blank between a command and "
       "what comes after it."},
      {"x-", Language::English,
       "Telvaro does not know the word \"x-\". Check how it is spelt, and leave a blank between a command and what "
       "comes after it."},
  };
  for (const Case& c : cases) {
    // The report is made in Azerbaijani for each case, while the help is asked for in the case's
    // language, so mixing up the two would show at once.
    const Report report{Diagnostic::NotWrittenCorrectly, Language::Azerbaijani, QString::fromUtf8(c.word)};
    // The whole text is compared, so a change of wording in the help has to be repeated in the
    // table above.
    EXPECT_EQ(MessageHelp(report, c.language), QString::fromUtf8(c.help)) << c.word;
  }
}

// The report of the program's first message, as the window gets it.
class ReportingHost : public testing::TestHost {
 public:
  void AddReport(const Report& report) override {
    // Later reports are dropped, so a program that goes on to cause further messages is still
    // judged by the first.
    if (!first) first = report;
  }
  std::optional<Report> first;
};

// Per message and per case that the message's general help would mislead
// about, a program that makes it and the phrase its help must hold in each
// language. A case's phrase is one no other help holds.
TEST(MessageHelp, EachMessageAndSpecialCaseGetsItsOwnHelp) {
  struct Case {
    const char* program;
    // Indexed by the numeric value of Language, so the phrases must stand in the order of its
    // enumerators: Azerbaijani, Russian, English.
    std::array<const char*, kLanguageCount> phrase;
  };
  // Two cases may share a phrase when they should get the same kind of help, as 10/0 and 10/(0.0)
  // do with division by zero. The final check counts such sharing, so it needs no separate list of
  // exceptions.
  const Case cases[] = {
      {"forward", {"qiymət yazılmalıdır", "нужно написать значение", "needs a value after it"}},
      {"forward 1)", {"hər ( üçün ) varmı", "у каждой ( есть своя )", "does every ( have its )"}},
      {"forward 10/0", {"sıfıra bölünür", "делится на ноль", "divided by zero"}},
      {"forward 10/(0.0)", {"sıfıra bölünür", "делится на ноль", "divided by zero"}},
      {"banana", {"necə yazıldığını yoxla", "Проверь, как оно написано", "Check how it is spelt"}},
      {"forward 10 5", {"ilk boşluqda bitir", "кончается на первом пробеле", "ends at the first blank"}},
      {"forward 100*SIN 30", {"ilk boşluqda bitir", "кончается на первом пробеле", "ends at the first blank"}},
      {"forward -10", {"Mənfi (-) işarəsi komandaya yapışır", "Знак минус (-) прилипает", "The minus sign (-) sticks"}},
      {"forward +10", {"Üstəgəl (+) işarəsi komandaya yapışır", "Знак плюс (+) прилипает", "The plus sign (+) sticks"}},
      {"forwrd 10", {"Bəlkə \"forward\" yazmaq", "ты хотел написать «forward»", "Did you mean \"forward\"?"}},
      {"repeat 2 [forward 10", {"yerdə [ tapdı", "нашёл [ там", "found a [ where"}},
      {"else", {"dərhal sonra gəlməlidir", "должно стоять сразу после ]", "must come right after the ]"}},
      {"variable 1a", {"hərflə başlamalıdır", "должно начинаться с буквы", "must begin with a letter"}},
      {"variable a-b", {"ancaq latın hərfləri", "только латинские буквы", "only Latin letters"}},
      {"variable forward", {"komanda üçün işlətdiyi sözdür", "которым Telvaro называет команду",
                            "a word Telvaro uses for a command"}},
      {"variable a\nvariable a", {"artıq elan olunub", "уже объявлена", "was declared already"}},
      {"size = 5", {"adlı dəyişəni tanımır", "не знает переменной", "does not know a variable named"}},
      {"variable x = 5", {"ad yoxdur", "нет имени", "no name before the \"=\""}},
      {"music Song, 120", {"adlı melodiya yoxdur", "Мелодии с названием", "There is no melody called"}},
      {"music , 120", {"melodiyanın adını, vergül", "название мелодии, запятую", "the melody's name after"}},
      {"if x < 5) [forward 10]", {"Şərt ( ilə başlamalıdır", "Условие должно начинаться с (", "must begin with ("}},
      {"if (1 < 5 [forward 10]", {"ilə bitməlidir", "должно заканчиваться )", "must end with )"}},
      {"repeat 100 [forward 1]", {"çox uzun çalışdı", "работала слишком долго", "ran for too long"}},
  };
  // Collects the helps of each case in each language; the search after this loop needs the
  // complete set.
  std::vector<QString> helps;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Host, turtle and interpreter are new for each program. Otherwise a variable declared by one
    // case could change the message of the next, and the first report of an earlier case would
    // hide the later ones.
    ReportingHost host;
    Turtle turtle;
    turtle.SetPanelSize(QSize(800, 600));
    Interpreter interpreter(turtle, host);
    // Low enough that repeat 100 [forward 1] passes it, since its body alone would run 100 times,
    // and high enough for the other programs, which have only a few statements.
    interpreter.SetStatementLimit(50);
    interpreter.Run(QString::fromUtf8(c.program).split(u'\n'));
    // Must be fatal, because the optional is dereferenced below.
    ASSERT_TRUE(host.first.has_value());
    for (const Language language : kLanguages) {
      const QString help = MessageHelp(*host.first, language);
      const QString phrase = QString::fromUtf8(c.phrase[std::size_t(language)]);
      EXPECT_TRUE(help.contains(phrase)) << help.toStdString() << "\n  lacks: " << phrase.toStdString();
      helps.push_back(help);
    }
  }
  // A phrase is found only in the helps of the cases that name it.
  for (const Case& c : cases) {
    for (const Language language : kLanguages) {
      const std::size_t index = std::size_t(language);
      const QString phrase = QString::fromUtf8(c.phrase[index]);
      // Counts the cases that give this phrase for this language. For "divided by zero" that is 2,
      // so exactly two of the collected helps may hold it.
      const auto named = std::count_if(std::begin(cases), std::end(cases),
                                       [&](const Case& other) { return QString::fromUtf8(other.phrase[index]) == phrase; });
      // Searches the helps of the other languages as well, so a phrase must be distinctive across
      // the whole set and not just within its own language. The search is case-sensitive.
      const auto holding =
          std::count_if(helps.begin(), helps.end(), [&](const QString& help) { return help.contains(phrase); });
      EXPECT_EQ(holding, named) << phrase.toStdString();
    }
  }
}

TEST(MessageHelp, FillsInTheQuotedTextAndTheCommandsOfTheLanguage) {
  // The message was English but the help is Azerbaijani, so the example declaration must use the
  // Azerbaijani command with the quoted name put after it.
  EXPECT_EQ(MessageHelp({Diagnostic::VariableNotDeclared, Language::English, QStringLiteral("size")},
                        Language::Azerbaijani),
            QString::fromUtf8("Telvaro \"size\" adlı dəyişəni tanımır. Əvvəlcə, bu sətirdən yuxarıda, onu elan et: "
                              "dəyişən size"));
  // A report without quoted text still gets a complete help, and its example is spelt with the
  // Russian command for if.
  EXPECT_EQ(MessageHelp({Diagnostic::OpenBracketMissing, Language::English, std::nullopt}, Language::Russian),
            QString::fromUtf8("Условие должно начинаться с (. Пиши его так: если (x < 5) [ ... ]"));
  // A quoted %2 stays as the pupil wrote it.
  EXPECT_TRUE(MessageHelp({Diagnostic::BadFormula, Language::English, QStringLiteral("%2+1")},
                          Language::English)
                  .startsWith(QStringLiteral("Telvaro cannot work out \"%2+1\".")));
}

}  // namespace
}  // namespace telvaro
