// The code section during and after a run: the highlight of the statement
// being run covers exactly the words it read, whatever normalisation did to
// the line; a statement that reported is marked, the caret goes there, a
// click on its message goes back to it, hovering explains the message; the
// marks go with an edit or the next run.

#include <QApplication>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

#include "interpreter/interpreter.h"
#include "shell/code_section/code_marks.h"
#include "shell/shell_fixture.h"

namespace telvaro::testing {
namespace {

class CodeMarksTest : public ShellTest {
 protected:
  CodeMarks& marks() { return form->codeMarks(); }
  int CaretPosition() { return form->codeEdit()->textCursor().position(); }
  // Where the message section shows line `line`.
  QPoint MessageLinePoint(int line) {
    QTextCursor cursor(form->messageView()->document()->findBlockByNumber(line));
    return form->messageView()->cursorRect(cursor).center() + QPoint(10, 0);
  }
  // The backgrounds of the code section's extra selections.
  QList<QColor> Backgrounds() {
    QList<QColor> colours;
    for (const QTextEdit::ExtraSelection& s : form->codeEdit()->extraSelections())
      if (!colours.contains(s.format.background().color())) colours.append(s.format.background().color());
    return colours;
  }
};

TEST_F(CodeMarksTest, TheHighlightCoversTheWordsTheStatementRead) {
  struct Case {
    const char* code;
    int steps;
    QStringList highlighted;
  };
  const Case cases[] = {
      // Normalisation takes the blanks out of the run's text, not out of
      // the highlight.
      {"forward 10 + 5 right 9", 1, {"forward 10 + 5"}},
      {"forward 10 + 5 right 9", 2, {"right 9"}},
      {"variable x\nx = ( 3 * 4 )", 2, {"x = ( 3 * 4 )"}},
      // A statement over two lines: its part on each.
      {"forward\n  10", 1, {"forward", "10"}},
      {"repeat 2 [\n  forward 5\n]", 1, {"repeat 2"}},
      {"repeat 2 [\n  forward 5\n]", 2, {"forward 5"}},
      // The second pass reads the same words again.
      {"pendown repeat 2 [forward 10]", 4, {"forward 10"}},
      {"write \"a [b] right 5\" right 5", 1, {"write \"a [b] right 5\""}},
      {"write \"a [b] right 5\" right 5", 2, {"right 5"}},
      {"FORWARD 7 \xD0\xBD\xD0\xB0\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBE 90", 2,
       {"\xD0\xBD\xD0\xB0\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBE 90"}},
  };
  for (const Case& c : cases) {
    const QString code = QString::fromUtf8(c.code);
    SetCode(code);
    for (int i = 0; i < c.steps; ++i) Trigger("stepAction");
    EXPECT_EQ(Highlighted(), c.highlighted) << c.code << " step " << c.steps;
    form->stopProgram();
    EXPECT_TRUE(marks().CurrentSpans().empty());
  }
}

TEST_F(CodeMarksTest, AStatementThatReportsIsMarkedAndTheCaretGoesThere) {
  form->useLanguage(Language::English);
  Run(QStringLiteral("forward 10\n\nforward 10 forwrd 5"));
  EXPECT_EQ(form->messageView()->toPlainText(), QString::fromUtf8("• \"forwrd\" is not written correctly"));
  EXPECT_EQ(CodeUnder(marks().MarkedWords()), QStringList{QStringLiteral("forwrd")});
  EXPECT_EQ(marks().MarkedLines(), std::vector<int>{2});
  EXPECT_EQ(CaretPosition(), Code().indexOf(QStringLiteral("forwrd")));
  // The line and the words.
  EXPECT_EQ(form->codeEdit()->extraSelections().size(), 2);
  EXPECT_TRUE(marks().CurrentSpans().empty());
  // Line breaks as a file brings them, CR LF and a CR alone.
  Run(QStringLiteral("forward 1\rforward 2\r\n\r\nforwrd 3"));
  EXPECT_EQ(CodeUnder(marks().MarkedWords()), QStringList{QStringLiteral("forwrd")});
}

TEST_F(CodeMarksTest, TheMarkDiffersFromTheStatementBeingRun) {
  // The mistake ends the block of each pass; the run goes on after it.
  SetCode(QStringLiteral("repeat 2 [forwrd 1] forward 10"));
  for (int i = 0; i < 4; ++i) Trigger("stepAction");
  EXPECT_EQ(Highlighted(), QStringList{QStringLiteral("forward 10")});
  EXPECT_EQ(CodeUnder(marks().MarkedWords()), QStringList{QStringLiteral("forwrd")});
  const QList<QColor> colours = Backgrounds();
  // Line, words, current statement: three colours.
  EXPECT_EQ(colours.size(), 3);
  form->runProgram();
  LetFullSpeedRun();
  // Both passes reported; the one statement has one mark.
  EXPECT_EQ(form->messageView()->document()->blockCount(), 2);
  EXPECT_EQ(CodeUnder(marks().MarkedWords()), QStringList{QStringLiteral("forwrd")});
}

TEST_F(CodeMarksTest, ClickingAMessageGoesBackToItsStatement) {
  Run(QStringLiteral("variable a\nvariable b\nrepeat 2 [variable a]"));
  ASSERT_EQ(form->messageView()->document()->blockCount(), 1);
  form->codeEdit()->moveCursor(QTextCursor::Start);
  QTest::mouseClick(form->messageView()->viewport(), Qt::LeftButton, {}, MessageLinePoint(0));
  EXPECT_EQ(CaretPosition(), Code().lastIndexOf(QStringLiteral("variable a")));
  EXPECT_TRUE(form->codeEdit()->hasFocus());
  // After an edit the marks are gone, but the message still leads to its
  // statement, which moved with the edit.
  form->codeEdit()->moveCursor(QTextCursor::Start);
  Type(QStringLiteral("pendown\n"));
  EXPECT_TRUE(marks().MarkedWords().empty());
  QTest::mouseClick(form->messageView()->viewport(), Qt::LeftButton, {}, MessageLinePoint(0));
  EXPECT_EQ(CaretPosition(), Code().lastIndexOf(QStringLiteral("variable a")));
}

TEST_F(CodeMarksTest, HoverTellsWhatTheMessageMeansInTheWindowsLanguage) {
  form->useLanguage(Language::English);
  Run(QStringLiteral("forward 5\nforward -10"));
  // The message section keeps the message's own words.
  EXPECT_EQ(form->messageView()->toPlainText(), QString::fromUtf8("• \"forward-10\" is not written correctly"));
  const int inside = Code().indexOf(QStringLiteral("-10"));
  const QString english = marks().HelpAt(inside);
  EXPECT_TRUE(english.contains(QStringLiteral("minus sign"))) << english.toStdString();
  EXPECT_TRUE(english.contains(QStringLiteral("forward (0-10)"))) << english.toStdString();

  // The tip the pupil sees.
  QTextCursor cursor(form->codeEdit()->document());
  cursor.setPosition(inside);
  const QPoint point = form->codeEdit()->cursorRect(cursor).center() + QPoint(2, 0);
  QHelpEvent hover(QEvent::ToolTip, point, form->codeEdit()->viewport()->mapToGlobal(point));
  QApplication::sendEvent(form->codeEdit()->viewport(), &hover);
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("forward (0-10)"))) << QToolTip::text().toStdString();
  QToolTip::hideText();

  form->useLanguage(Language::Russian);
  EXPECT_TRUE(marks().HelpAt(inside).contains(QString::fromUtf8("Знак минус"))) << marks().HelpAt(inside).toStdString();
  // Nothing to tell away from the mark's line.
  EXPECT_TRUE(marks().HelpAt(0).isEmpty());
}

// A melody's name may hold blanks, quotes, a bullet and the words of
// another message, so that its line reads as two messages run together; the
// help comes from the message itself, each line leads to its own statement.
TEST_F(CodeMarksTest, HoverExplainsAMessageWhoseQuotedTextLooksLikeAnotherMessage) {
  form->useLanguage(Language::English);
  Run(QString::fromUtf8("repeat 1 [abc\"d]\nmusic \"• \"x\" variable is not declared\", 120"));
  EXPECT_EQ(form->messageView()->toPlainText(),
            QString::fromUtf8("• \"abc\"d\" is not written correctly\n"
                              "• \"\"• \"x\" variable is not declared\"\" file does not exist"));
  EXPECT_EQ(CodeUnder(marks().MarkedWords()),
            (QStringList{QStringLiteral("abc\"d"), QString::fromUtf8("music \"• \"x\" variable is not declared\", 120")}));
  EXPECT_EQ(marks().HelpAt(Code().indexOf(QStringLiteral("abc"))),
            QStringLiteral("Telvaro does not know the word \"abc\"d\". Check how it is spelt, and leave a blank "
                           "between a command and what comes after it."));
  EXPECT_EQ(marks().HelpAt(Code().indexOf(QStringLiteral("variable"))),
            QString::fromUtf8("There is no melody called \"\"• \"x\" variable is not declared\"\". Check its name, or "
                              "first make the melody in the music editor and save it."));
  form->codeEdit()->moveCursor(QTextCursor::Start);
  QTest::mouseClick(form->messageView()->viewport(), Qt::LeftButton, {}, MessageLinePoint(1));
  EXPECT_EQ(CaretPosition(), Code().indexOf(QStringLiteral("music")));
}

TEST_F(CodeMarksTest, MarksGoWithAnEditAndWithTheNextRun) {
  Run(QStringLiteral("forward 10 forwrd 5"));
  ASSERT_FALSE(marks().MarkedWords().empty());
  Type(QStringLiteral(" "));
  EXPECT_TRUE(marks().MarkedWords().empty());
  EXPECT_TRUE(form->codeEdit()->extraSelections().isEmpty());
  Run(QStringLiteral("forward 10 forwrd 5"));
  ASSERT_FALSE(marks().MarkedWords().empty());
  Run(QStringLiteral("forward 10 forward 5"));
  EXPECT_TRUE(marks().MarkedWords().empty());
  EXPECT_TRUE(form->codeEdit()->extraSelections().isEmpty());
}

}  // namespace
}  // namespace telvaro::testing
