// The code section: its colouring, its line-number gutter, and that both
// leave the text, its undo and the window's change tracking alone.

#include "shell/code_section/code_edit.h"

#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

#include "shell/code_section/program_highlighter.h"
#include "shell/shell_fixture.h"

namespace telvaro::testing {
namespace {

using Kind = ProgramHighlighter::Kind;

// One letter per character of the block: how it is coloured. K keyword,
// N number, T quoted text, B bracket, C comparison sign, "." plain.
QString ColourMap(const QTextBlock& block) {
  QString map(block.length() - 1, u'.');
  constexpr std::pair<Kind, char16_t> kLetters[] = {{Kind::Keyword, u'K'},
                                                    {Kind::Number, u'N'},
                                                    {Kind::Text, u'T'},
                                                    {Kind::Bracket, u'B'},
                                                    {Kind::Comparison, u'C'}};
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    char16_t letter = u'?';
    for (const auto& [kind, shown] : kLetters)
      if (range.format == ProgramHighlighter::Format(kind)) letter = shown;
    for (int i = range.start; i < range.start + range.length; ++i) map[i] = QChar(letter);
  }
  return map;
}

QString ColourMapOf(const QString& line) {
  CodeEdit edit;
  edit.setPlainText(line);
  return ColourMap(edit.document()->firstBlock());
}

TEST(ProgramHighlighter, ColoursEachKindTheWayTheInterpreterReadsTheLine) {
  struct Case {
    const char* line;
    const char* colours;
  };
  const Case cases[] = {
      // Every spelling, in any letter case, the dotted and dotless i alike.
      {"IRƏLİ 10 Вперед 5 FoRwArD 7 qələmİendİr PENDOWN пероопусти",
       "KKKKK.NN.KKKKKK.N.KKKKKKK.N.KKKKKKKKKKK.KKKKKKK.KKKKKKKKKK"},
      {"əgər x<=3 [sağa 90] ƏKSHALDA [sola 45] else [] иначе", "KKKK..CCN.BKKKK.NNB.KKKKKKKK.BKKKK.NNB.KKKK.BB.KKKKK"},
      {"if a<>b [] if a>=1 [] if a=1 []", "KK..CC..BB.KK..CCN.BB.KK..CN.BB"},
      // Words glued to an operator are not commands; a spaced one is glued
      // too, as the spaces go before the run, unless a quote is on the line.
      {"forward-10 forward -10 y = 2 * left", "........NN..........NN...C.N......."},
      {"write \"a\" forward -10", "KKKKK.TTT.KKKKKKK..NN"},
      {"forward (0-10) - forward 5", "KKKKKKK..N.NN............N"},
      // Quoted text runs to the next quote, keywords, brackets and numbers
      // inside it included; without a closing quote, to the end of the line.
      {"yaz \"forward [10] < 5\" sağa 90", "KKK.TTTTTTTTTTTTTTTTTT.KKKK.NN"},
      {"write\"hi\" yaz \"open", ".....TTTT.KKK.TTTTT"},
      // Names: digits inside them are no numbers; near-spellings are no
      // commands; a word longer than every command is not looked up.
      {"variable x1 x1 = 25 forwards forwar", "KKKKKKKK.......C.NN................"},
      {"repeat 4[pendown]repeat", "KKKKKK.NBKKKKKKKBKKKKKK"},
  };
  for (const Case& c : cases) {
    const QString line = QString::fromUtf8(c.line);
    EXPECT_EQ(ColourMapOf(line).toStdString(), std::string(c.colours)) << c.line;
  }
}

TEST(ProgramHighlighter, KindsHaveReadableDistinctColours) {
  const Kind kinds[] = {Kind::Keyword, Kind::Number, Kind::Text, Kind::Bracket, Kind::Comparison};
  const auto luminance = [](const QColor& colour) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
  };
  QList<QRgb> seen;
  for (const Kind kind : kinds) {
    const QColor colour = ProgramHighlighter::Format(kind).foreground().color();
    EXPECT_GE(1.05 / (luminance(colour) + 0.05), 4.5) << colour.name().toStdString();
    EXPECT_FALSE(seen.contains(colour.rgb())) << colour.name().toStdString();
    seen.append(colour.rgb());
  }
}

// Colours live in the layout, not in the text: typing stays one undo step
// and one change, the plain text is what was typed.
TEST(CodeEdit, ColouringLeavesTheTextAndItsUndoAlone) {
  CodeEdit edit;
  edit.show();
  QSignalSpy changes(&edit, &QPlainTextEdit::textChanged);
  QTest::keyClicks(&edit, "repeat 4 [forward 10]");
  EXPECT_EQ(changes.count(), 21);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("repeat 4 [forward 10]"));
  EXPECT_EQ(ColourMap(edit.document()->firstBlock()), QStringLiteral("KKKKKK.N.BKKKKKKK.NNB"));
  for (auto fragment = edit.document()->firstBlock().begin(); !fragment.atEnd(); ++fragment)
    EXPECT_EQ(fragment.fragment().charFormat().foreground().style(), Qt::NoBrush);
  while (edit.document()->isUndoAvailable()) edit.undo();
  EXPECT_EQ(edit.toPlainText(), QString());
  while (edit.document()->isRedoAvailable()) edit.redo();
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("repeat 4 [forward 10]"));
}

QString Lines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines.append(QStringLiteral("forward %1").arg(i));
  return lines.join(u'\n');
}

// Records the parts of a widget that are repainted.
class PaintWatcher : public QObject {
 public:
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// Recolouring the typed line must not spill over the lines below it: a
// keystroke repaints that line, not the section.
TEST(CodeEdit, TypingRepaintsTheTypedLineOnly) {
  CodeEdit edit;
  edit.resize(300, 300);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setPlainText(Lines(50));
  QTextCursor cursor(edit.document()->findBlockByNumber(3));
  cursor.movePosition(QTextCursor::EndOfBlock);
  edit.setTextCursor(cursor);
  edit.setFocus();
  QCoreApplication::processEvents();
  PaintWatcher watcher;
  edit.viewport()->installEventFilter(&watcher);
  for (const char* key : {"0", " ", "r", "i", "g", "h", "t"}) {
    watcher.painted = QRegion();
    QTest::keyClicks(&edit, key);
    QCoreApplication::processEvents();
    const QRect line = edit.cursorRect();
    EXPECT_TRUE(watcher.painted.contains(line.center())) << key;
    EXPECT_LE(watcher.painted.boundingRect().height(), 2 * edit.fontMetrics().height()) << key;
  }
  EXPECT_EQ(ColourMap(edit.document()->findBlockByNumber(3)), QStringLiteral("KKKKKKK.NN.KKKKK"));
}

TEST(CodeEdit, GutterGrowsWithTheDigitsOfTheLastLineNumber) {
  CodeEdit edit;
  edit.resize(300, 200);
  edit.show();
  const int digit = edit.fontMetrics().horizontalAdvance(u'9');
  edit.setPlainText(QStringLiteral("forward 10"));
  const int twoDigits = edit.GutterWidth();
  const struct {
    int lines;
    int extraDigits;
  } cases[] = {{9, 0}, {99, 0}, {100, 1}, {999, 1}, {1000, 2}, {10000, 3}, {1, 0}};
  for (const auto& c : cases) {
    edit.setPlainText(Lines(c.lines));
    EXPECT_EQ(edit.GutterWidth(), twoDigits + c.extraDigits * digit) << c.lines;
    // The text starts right of the gutter, which spans the whole height.
    EXPECT_EQ(edit.viewport()->geometry().left(), edit.contentsRect().left() + edit.GutterWidth()) << c.lines;
    EXPECT_EQ(edit.gutter()->geometry(),
              QRect(edit.contentsRect().topLeft(), QSize(edit.GutterWidth(), edit.contentsRect().height())))
        << c.lines;
  }
}

// Only the lines on screen are numbered, each beside its line.
TEST(CodeEdit, GutterNumbersTheVisibleLines) {
  CodeEdit edit;
  edit.resize(300, 200);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setPlainText(Lines(10000));
  edit.verticalScrollBar()->setValue(4999);
  QCoreApplication::processEvents();

  const QList<CodeEdit::LineLabel> labels = edit.LineLabels(edit.gutter()->rect());
  ASSERT_FALSE(labels.isEmpty());
  const int lineHeight = edit.fontMetrics().height();
  EXPECT_LE(labels.size(), edit.viewport()->height() / lineHeight + 2);
  EXPECT_GE(labels.size(), edit.viewport()->height() / lineHeight);
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const CodeEdit::LineLabel& label = labels[i];
    EXPECT_EQ(label.number, 5000 + int(i));
    // The line beside the number is that line of the program.
    const QTextCursor line = edit.cursorForPosition(QPoint(2, label.rect.center().y()));
    EXPECT_EQ(line.blockNumber() + 1, label.number);
  }
  // Only the part of the gutter asked for: the first line's strip.
  const QList<CodeEdit::LineLabel> first = edit.LineLabels(QRect(0, 0, edit.gutter()->width(), 1));
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0].number, 5000);
}

TEST(CodeEdit, GutterPaintsNumbersBesideLinesAndNothingBelowTheLast) {
  CodeEdit edit;
  edit.resize(300, 300);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setPlainText(QStringLiteral("forward 10\nright 90\nforward 10"));
  const QImage gutter = edit.gutter()->grab().toImage();
  const QRgb background = gutter.pixel(0, gutter.height() - 1);
  const auto inkInRows = [&](int from, int to) {
    int ink = 0;
    for (int y = std::max(from, 0); y < std::min(to, gutter.height()); ++y)
      for (int x = 0; x < gutter.width(); ++x) ink += gutter.pixel(x, y) != background;
    return ink;
  };
  const QList<CodeEdit::LineLabel> labels = edit.LineLabels(edit.gutter()->rect());
  ASSERT_EQ(labels.size(), 3);
  for (const CodeEdit::LineLabel& label : labels)
    EXPECT_GT(inkInRows(label.rect.top(), label.rect.bottom() + 1), 0) << label.number;
  EXPECT_EQ(inkInRows(labels.last().rect.bottom() + 1, gutter.height()), 0);
}

using CodeSectionTest = ShellTest;

TEST_F(CodeSectionTest, IsAColouringCodeEditWithADecorativeGutter) {
  auto* edit = qobject_cast<CodeEdit*>(form->codeEdit());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->gutter()->focusPolicy(), Qt::NoFocus);
  Type(QStringLiteral("irəli 10"));
  EXPECT_EQ(ColourMap(edit->document()->firstBlock()), QStringLiteral("KKKKK.NN"));
}

// Screen readers name the text sections after their captions, in the
// language of the window.
TEST_F(CodeSectionTest, TextSectionsAreNamedAfterTheirCaptions) {
  const struct {
    const char* action;
    const char* code;
    const char* messages;
  } cases[] = {
      {"englishAction", "Code section", "Message section"},
      {"russianAction", "Область кода", "Область сообщений"},
      {"azerbaijaniAction", "Kod bölümü", "Mesaj bölümü"},
  };
  for (const auto& c : cases) {
    Trigger(c.action);
    EXPECT_EQ(form->codeEdit()->accessibleName(), QString::fromUtf8(c.code)) << c.action;
    EXPECT_EQ(form->messageView()->accessibleName(), QString::fromUtf8(c.messages)) << c.action;
  }
}

}  // namespace
}  // namespace telvaro::testing
