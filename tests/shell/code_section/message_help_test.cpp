#include "shell/code_section/message_help.h"

#include <gtest/gtest.h>

#include "interpreter/keywords.h"

namespace telvaro {
namespace {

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
        const QString help = MessageHelp({d, made, QStringLiteral("q1")}, shown);
        EXPECT_FALSE(help.isEmpty()) << int(d);
        EXPECT_FALSE(help.contains(DiagnosticText(d, made))) << int(d);
        EXPECT_FALSE(help.contains(QLatin1Char('%'))) << help.toStdString();
        EXPECT_EQ(help, MessageHelp({d, shown, QStringLiteral("q1")}, shown));
      }
    }
  }
}

TEST(MessageHelp, TellsTheCauseOfAWordThatIsNoCommand) {
  struct Case {
    const char* word;
    Language language;
    const char* help;
  };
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
    const Report report{Diagnostic::NotWrittenCorrectly, Language::Azerbaijani, QString::fromUtf8(c.word)};
    EXPECT_EQ(MessageHelp(report, c.language), QString::fromUtf8(c.help)) << c.word;
  }
}

TEST(MessageHelp, FillsInTheQuotedTextAndTheCommandsOfTheLanguage) {
  EXPECT_EQ(MessageHelp({Diagnostic::VariableNotDeclared, Language::English, QStringLiteral("size")},
                        Language::Azerbaijani),
            QString::fromUtf8("Telvaro \"size\" adlı dəyişəni tanımır. Əvvəlcə, bu sətirdən yuxarıda, onu elan et: "
                              "dəyişən size"));
  EXPECT_EQ(MessageHelp({Diagnostic::OpenBracketMissing, Language::English, std::nullopt}, Language::Russian),
            QString::fromUtf8("Условие должно начинаться с (. Пиши его так: если (x < 5) [ ... ]"));
  // A quoted %2 stays as the pupil wrote it.
  EXPECT_TRUE(MessageHelp({Diagnostic::BadFormula, Language::English, QStringLiteral("%2+1")},
                          Language::English)
                  .startsWith(QStringLiteral("Telvaro cannot work out \"%2+1\".")));
}

}  // namespace
}  // namespace telvaro
