// The code section: its colouring, its line-number gutter, and that both
// leave the text, its undo and the window's change tracking alone.

#include "shell/code_section/code_edit.h"

#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

#include "interpreter/keywords.h"
#include "interpreter/text_positions.h"
#include "interpreter/translate.h"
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
      // An else that follows no if's block is a mistake: nothing after it
      // is read.
      {"əgər x<=3 [sağa 90] ƏKSHALDA [sola 45] else [] иначе", "KKKK..CCN.BKKKK.NNB.KKKKKKKK.BKKKK.NNB......BB......"},
      {"if a<>b [] if a>=1 [] if a=1 []", "KK..CC..BB.KK..CCN.BB.KK..CN.BB"},
      // Words glued to an operator are not commands; a spaced one is glued
      // too, as the spaces go before the run, unless a quote is on the line.
      {"forward-10 forward -10 y = 2 * left", "........NN..........NN...C.N......."},
      {"write \"a\" forward -10", "KKKKK.TTT.KKKKKKK..NN"},
      {"forward (0-10) - forward 5", "KKKKKKK..N.NN............N"},
      // Quoted text runs to the next quote, keywords, brackets and numbers
      // inside it included; without a closing quote, to the end of the line.
      // A word glued to a quote is a mistake.
      {"yaz \"forward [10] < 5\" sağa 90", "KKK.TTTTTTTTTTTTTTTTTT.KKKK.NN"},
      {"write\"hi\" yaz \"open", ".....TTTT.....TTTTT"},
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

// The colour maps of every line of `program`, one line each.
QString ColourMapsOf(const QString& program) {
  CodeEdit edit;
  edit.setPlainText(program);
  QStringList maps;
  for (QTextBlock block = edit.document()->firstBlock(); block.isValid(); block = block.next())
    maps.append(ColourMap(block));
  return maps.join(u'\n');
}

// A word is coloured as a command exactly where a run reads a command: not
// where it is an argument, a name or after a mistake, also when that
// statement began on another line.
TEST(ProgramHighlighter, ColoursTheWordsARunReadsAsCommands) {
  struct Case {
    const char* program;
    const char* colours;
  };
  const Case cases[] = {
      // Arguments: the text or formula that write writes, a variable's name.
      {"write forward", "KKKKK........"},
      {"variable right", "KKKKKKKK......"},
      {"yaz irəli переменная вправо", "KKK.......KKKKKKKKKK......."},
      {"WRITE Forward pENUP", "KKKKK.........KKKKK"},
      {"write \"forward 10\" right 90", "KKKKK.TTTTTTTTTTTT.KKKKK.NN"},
      // Blocks of repeat and if, and the else block, are read as statements.
      {"repeat 2 [write right forward 10]", "KKKKKK.N.BKKKKK.......KKKKKKK.NNB"},
      {"if (1<2) [variable left] else [write forward] right 5",
       "KK..NCN..BKKKKKKKK.....B.KKKK.BKKKKK........B.KKKKK.N"},
      // Nothing after a mistake is read, an else that follows no if's block
      // included.
      {"forward 10 else right 90", "KKKKKKK.NN............NN"},
      // A statement goes on across lines.
      {"write\nforward 10", "KKKKK\n........NN"},
      {"repeat 2 [\nwrite left\nright 90\n]", "KKKKKK.N.B\nKKKKK.....\nKKKKK.NN\nB"},
      {"if (1<2) [forward 10]\nelse [left 5]", "KK..NCN..BKKKKKKK.NNB\nKKKK.BKKKK.NB"},
      {"forwardd 10\nright 90", ".........NN\n......NN"},
  };
  for (const Case& c : cases) {
    const QString program = QString::fromUtf8(c.program);
    EXPECT_EQ(ColourMapsOf(program).toStdString(), std::string(c.colours)) << c.program;
  }
}

// An edit recolours the lines whose reading it changes, before and after
// it, and undoing it brings their colours back.
TEST(ProgramHighlighter, AnEditRecoloursTheLinesWhoseReadingItChanges) {
  struct Case {
    const char* program;
    const char* replaced;  // its first occurrence
    const char* replacement;
    const char* colours;   // after the edit
  };
  const Case cases[] = {
      // The formula of write goes: write takes the next line's word.
      {"write 5\nforward 10", "5", "", "KKKKK.\n........NN"},
      // Another command before the block: the else far below it is a mistake
      // now, the lines in the block read as before.
      {"if 1 [\nforward 10\n]\nelse [right 5]", "if", "repeat",
       "KKKKKK.N.B\nKKKKKKK.NN\nB\n.....B......NB"},
      // The block closes below the lines it holds: they are statements now.
      {"repeat 2 [\nforward 10\nright 90", "90", "90\n]", "KKKKKK.N.B\nKKKKKKK.NN\nKKKKK.NN\nB"},
      // A mistake at the top: nothing below is read.
      {"forward 10\nright 90\n\nleft 5", "forward", "forwardd", ".........NN\n......NN\n\n.....N"},
  };
  for (const Case& c : cases) {
    const QString program = QString::fromUtf8(c.program);
    CodeEdit edit;
    edit.setPlainText(program);
    const auto maps = [&edit] {
      QStringList lines;
      for (QTextBlock block = edit.document()->firstBlock(); block.isValid(); block = block.next())
        lines.append(ColourMap(block));
      return lines.join(u'\n');
    };
    const QString before = maps();
    QTextCursor cursor(edit.document());
    const qsizetype at = program.indexOf(QString::fromUtf8(c.replaced));
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + QString::fromUtf8(c.replaced).size()), QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromUtf8(c.replacement));
    EXPECT_EQ(maps().toStdString(), std::string(c.colours)) << c.program;
    edit.undo();
    ASSERT_EQ(edit.toPlainText(), program);
    EXPECT_EQ(maps(), before) << c.program;
    EXPECT_EQ(before, ColourMapsOf(program)) << c.program;
  }
}

// Random programs from the command words in all their spellings and
// letter cases, numbers, quotes, brackets, signs, blanks and other words,
// edited at random places: after every edit the words coloured as commands
// are the command words of a run of the text.
TEST(ProgramHighlighter, ColoursTheCommandWordsOfRandomProgramsThroughEdits) {
  QStringList pieces{QStringLiteral("10"), QStringLiteral("-5"),   QStringLiteral("x*2"), QStringLiteral("\""),
                     QStringLiteral("\"a b\""), QStringLiteral("["), QStringLiteral("]"), QStringLiteral("="),
                     QStringLiteral("(x<3)"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("100,"),
                     QStringLiteral("<>"), QStringLiteral("x"), QStringLiteral("ab1"), QStringLiteral(" "),
                     QStringLiteral("  "), QStringLiteral("\n"), QStringLiteral("\n"), QStringLiteral("+")};
  for (const CommandRow& row : CommandTable()) {
    for (const char* spelling : row.spellings) {
      const QString word = QString::fromUtf8(spelling);
      pieces << word << word << word.toUpper() << word.left(1).toUpper() + word.mid(1);
    }
  }
  std::mt19937 random(20261215);
  const auto pick = [&random](qsizetype size) {
    return qsizetype(std::uniform_int_distribution<qsizetype>(0, size - 1)(random));
  };
  const auto piece = [&] {
    // Most pieces stand apart; some are glued to the one before.
    return (pick(4) == 0 ? QString() : QStringLiteral(" ")) + pieces[pick(pieces.size())];
  };
  const auto commandMap = [](const QTextDocument& document) {
    const QString text = CodeSectionText(document.toRawText());
    QString expected(text.size(), u'.');
    for (const PlacedCommandWord& word : FindCommandWordsInText(text))
      expected.replace(word.position, word.length, QString(word.length, u'K'));
    QString coloured(text.size(), u'.');
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next())
      for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (range.format == ProgramHighlighter::Format(Kind::Keyword))
          coloured.replace(block.position() + range.start, range.length, QString(range.length, u'K'));
    return std::pair{coloured, expected};
  };
  qsizetype commandLetters = 0;
  for (int program = 0; program < 200; ++program) {
    QString text;
    for (qsizetype count = pick(30); count > 0; --count) text += piece();
    CodeEdit edit;
    edit.setPlainText(text);
    for (int step = 0; step < 10; ++step) {
      const auto [coloured, expected] = commandMap(*edit.document());
      ASSERT_EQ(coloured.toStdString(), expected.toStdString()) << edit.toPlainText().toStdString();
      commandLetters += expected.count(u'K');
      if (pick(5) == 0 && edit.document()->isUndoAvailable()) {
        edit.undo();
        continue;
      }
      QTextCursor cursor(edit.document());
      const int length = edit.document()->characterCount() - 1;
      const int at = int(pick(length + 1));
      cursor.setPosition(at);
      cursor.setPosition(std::min(at + int(pick(4)), length), QTextCursor::KeepAnchor);
      cursor.insertText(piece());
    }
  }
  EXPECT_GT(commandLetters, 0);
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
// keystroke repaints that line, not the section, unless it changes how the
// lines below read. Typing "r" makes a mistake that ends what a run reads,
// so their command words must lose their colour.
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
    if (std::string_view(key) == "r")
      EXPECT_TRUE(watcher.painted.contains(QPoint(line.center().x(), line.bottom() + 5 * line.height()))) << key;
    else
      EXPECT_LE(watcher.painted.boundingRect().height(), 2 * edit.fontMetrics().height()) << key;
  }
  EXPECT_EQ(ColourMap(edit.document()->findBlockByNumber(3)), QStringLiteral("KKKKKKK.NN.KKKKK"));
  EXPECT_EQ(ColourMap(edit.document()->findBlockByNumber(4)), QStringLiteral("........N"));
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
