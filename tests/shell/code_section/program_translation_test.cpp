// The Edit menu's "Show program in": the code section rewritten in one
// language's spelling as one undoable edit.

#include <QAction>
#include <QMenu>
#include <QTextCursor>

#include "shell/code_section/program_translation.h"
#include "shell/shell_fixture.h"

namespace telvaro::testing {
namespace {

using ProgramTranslationTest = ShellTest;

// Covers what a translation has to tell apart: commands with a capital first letter or in capitals
// throughout, numbers and brackets, and command words inside a quoted text.
const char* const kAzerbaijani =
    "qələmiendir\n"
    "təkrarla 4 [irəli 100 Sağa 90]\n"
    "yaz \"irəli [əgər]\"\n"
    "ƏGƏR (1 <= 2) [geri 5] əkshalda [sola 1]";
// The letter case follows the original word, so Sağa becomes Направо and ƏGƏR becomes ЕСЛИ. The
// quoted text stays Azerbaijani, since it is data and not code.
const char* const kRussian =
    "пероопусти\n"
    "повтори 4 [вперед 100 Направо 90]\n"
    "пиши \"irəli [əgər]\"\n"
    "ЕСЛИ (1 <= 2) [назад 5] иначе [налево 1]";

TEST_F(ProgramTranslationTest, SubmenuRewritesTheCodeAndOneUndoRestoresIt) {
  SetCode(QString::fromUtf8(kAzerbaijani));
  // The answer has to be queued before the save is triggered, because the save dialog takes it
  // from there.
  dialogs.saveAnswers.push_back(Path(QStringLiteral("p.tlv")));
  Trigger("saveAsAction");
  ASSERT_TRUE(form->document().Saved());

  auto* menu = form->findChild<QMenu*>(QStringLiteral("showProgramMenu"));
  ASSERT_NE(menu, nullptr);
  QAction* russian = form->action(QStringLiteral("showProgramRussianAction"));
  ASSERT_TRUE(menu->actions().contains(russian));
  russian->trigger();
  EXPECT_EQ(Code(), QString::fromUtf8(kRussian));
  EXPECT_FALSE(form->document().Saved());

  Trigger("undoAction");
  EXPECT_EQ(Code(), QString::fromUtf8(kAzerbaijani));

  // Going by way of English and back must give the starting text exactly, letter case included.
  Trigger("showProgramEnglishAction");
  EXPECT_EQ(Code().section(u'\n', 0, 1), QStringLiteral("pendown\nrepeat 4 [forward 100 Right 90]"));
  Trigger("showProgramAzerbaijaniAction");
  EXPECT_EQ(Code(), QString::fromUtf8(kAzerbaijani));
}

// The code is already English and the only foreign word stands in quotes. The translation must
// then make no edit at all, or the document would count as changed.
TEST_F(ProgramTranslationTest, NothingToRespellLeavesTheProgramSaved) {
  SetCode(QStringLiteral("forward 10 write \"вперед\""));
  dialogs.saveAnswers.push_back(Path(QStringLiteral("p.tlv")));
  Trigger("saveAsAction");
  ASSERT_TRUE(form->document().Saved());
  Trigger("showProgramEnglishAction");
  EXPECT_TRUE(form->document().Saved());
  EXPECT_EQ(Code(), QStringLiteral("forward 10 write \"вперед\""));
}

TEST(ShowProgramIn, KeepsTheCaretWithItsWordAndBothKindsOfLineBreak) {
  QPlainTextEdit edit;
  edit.setPlainText(QStringLiteral("forward 1\nright 2"));
  // A line break inside a paragraph, as pasted rich text brings.
  QTextCursor end(edit.document());
  end.movePosition(QTextCursor::End);
  end.insertText(QString(QChar::LineSeparator) + QStringLiteral("left 3"));
  QTextCursor caret = edit.textCursor();
  // "forward 1" takes positions 0 to 8 and the break position 9, so "right" begins at 10 and 12
  // lies inside it.
  caret.setPosition(12);  // in "right"
  edit.setTextCursor(caret);
  ShowProgramIn(edit, Language::Russian);
  // The raw text keeps paragraph and line separators apart; the plain text would turn both into
  // newlines and hide a mix-up.
  EXPECT_EQ(edit.document()->toRawText(),
            QStringLiteral("вперед 1") + QChar::ParagraphSeparator + QStringLiteral("направо 2") + QChar::LineSeparator +
                QStringLiteral("налево 3"));
  // The caret stood in a word that was replaced: it stays with that word.
  EXPECT_EQ(edit.textCursor().position(), 16);
}

}  // namespace
}  // namespace telvaro::testing
