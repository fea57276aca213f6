// The drawing's history in the window, after a run of the square and a red
// line over its first side: a click on a line selects the statement that
// drew it, the caret in a statement makes its lines glow, and the slider
// shows the drawing, the turtle, the statement and the watch panel after
// any statement, while the saved picture and the next run keep the end.

#include <QAction>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolTip>

#include "shell/drawing_panel/drawing_panel.h"
#include "shell/drawing_panel/history_bar.h"
#include "shell/runs/watch_panel.h"
#include "shell/shell_fixture.h"
#include "turtle/drawing_replay.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

// Statements: 1 pendown, 2 repeat, 3 to 10 the sides and turns, 11 pencolor,
// 12 the red line, up from home over the lower half of the first side.
const QString kSquare = QStringLiteral("pendown repeat 4 [forward 100 right 90] pencolor 4 forward 50");

class HistoryTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    form->useLanguage(Language::English);
    Run(kSquare);
    home = form->turtle().HomePoint();
  }
  DrawingPanel* panel() const { return form->drawingPanel(); }
  HistoryBar* bar() const { return panel()->History(); }
  QImage Shown() const { return panel()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QRgb ShownAt(QPoint canvas) const { return Shown().pixel(canvas + DrawingPanel::kCanvasOrigin); }
  void Click(QPoint canvas) { QTest::mouseClick(panel(), Qt::LeftButton, {}, canvas + DrawingPanel::kCanvasOrigin); }
  QString Selected() const { return form->codeEdit()->textCursor().selectedText(); }
  void PutCaret(const QString& before) {
    QTextCursor cursor = form->codeEdit()->textCursor();
    cursor.setPosition(int(Code().indexOf(before)) + 2);
    form->codeEdit()->setTextCursor(cursor);
  }
  // Moves the slider and lets the window show that moment.
  void Slide(quint64 statement) {
    QSignalSpy chosen(bar(), &HistoryBar::StatementChosen);
    bar()->Slider()->setValue(int(statement));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }));
  }
  // Points of the square's sides, first (up from home) to fourth, away from
  // the red line and from the turtle picture at the end.
  QPoint Side(int side) const {
    const QPoint mids[] = {{0, -90}, {50, -100}, {100, -50}, {50, 0}};
    return home + mids[side];
  }

  QPoint home;
};

TEST_F(HistoryTest, AClickOnALineSelectsTheStatementThatDrewIt) {
  const struct {
    QPoint at;  // from home
    const char* statement;
  } cases[] = {
      // The red line lies over the first side: the later line is on top.
      {{0, -25}, "forward 50"},
      {{1, -40}, "forward 50"},
      {{0, -90}, "forward 100"},
      // Within three pixels of the right side.
      {{103, -50}, "forward 100"},
  };
  for (const auto& c : cases) {
    form->codeEdit()->moveCursor(QTextCursor::End);
    Click(home + c.at);
    EXPECT_EQ(Selected(), QString::fromLatin1(c.statement)) << c.at.x() << "," << c.at.y();
    // The caret stands at the statement's start.
    EXPECT_EQ(form->codeEdit()->textCursor().position(), form->codeEdit()->textCursor().selectionStart());
  }
  EXPECT_EQ(form->codeEdit()->textCursor().selectionStart(), Code().indexOf(QStringLiteral("forward 100")));
  // Where nothing was drawn nothing happens.
  form->codeEdit()->moveCursor(QTextCursor::End);
  Click(home + QPoint(50, -50));
  Click(home + QPoint(105, -50));
  EXPECT_TRUE(Selected().isEmpty());
  EXPECT_EQ(form->codeEdit()->textCursor().position(), Code().size());
}

TEST_F(HistoryTest, HoveringALineNamesItsStatement) {
  const QPoint at = home + QPoint(0, -25) + DrawingPanel::kCanvasOrigin;
  QHelpEvent over(QEvent::ToolTip, at, panel()->mapToGlobal(at));
  QCoreApplication::sendEvent(panel(), &over);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Line 1: forward 50"));
  QToolTip::hideText();
  const QPoint empty = home + QPoint(50, -50) + DrawingPanel::kCanvasOrigin;
  QHelpEvent nothing(QEvent::ToolTip, empty, panel()->mapToGlobal(empty));
  QCoreApplication::sendEvent(panel(), &nothing);
  EXPECT_FALSE(nothing.isAccepted());
}

TEST_F(HistoryTest, TheCaretInAStatementMakesAllItsLinesGlow) {
  // On the block's bracket no statement stands.
  PutCaret(QStringLiteral("4 ["));
  ASSERT_FALSE(panel()->Glowing());
  const QImage canvas = form->turtle().Canvas().copy();
  const QImage before = Shown();
  PutCaret(QStringLiteral("forward 100"));
  ASSERT_TRUE(panel()->Glowing());
  const QImage glowing = Shown();
  for (int side = 0; side < 4; ++side) {
    const QPoint beside = Side(side) + (side % 2 ? QPoint(2, 2) : QPoint(2, 0));
    EXPECT_NE(glowing.pixel(beside + DrawingPanel::kCanvasOrigin), before.pixel(beside + DrawingPanel::kCanvasOrigin))
        << side;
  }
  // The red line's upper end, beyond the glow of the side under it, and a
  // point inside the square do not glow.
  const QPoint inside = home + QPoint(50, -50) + DrawingPanel::kCanvasOrigin;
  EXPECT_EQ(glowing.pixel(inside), before.pixel(inside));
  EXPECT_EQ(form->turtle().Canvas(), canvas);

  // A statement that drew nothing glows nothing; an edit ends the glow.
  PutCaret(QStringLiteral("pencolor 4"));
  EXPECT_FALSE(panel()->Glowing());
  PutCaret(QStringLiteral("forward 50"));
  EXPECT_TRUE(panel()->Glowing());
  Type(QStringLiteral(" "));
  EXPECT_FALSE(panel()->Glowing());
  EXPECT_EQ(Shown(), before);
}

TEST_F(HistoryTest, TheSliderShowsTheRunAfterAnyStatementAndTheEndStaysForEverythingElse) {
  ASSERT_TRUE(bar()->isVisible());
  EXPECT_EQ(bar()->Slider()->maximum(), 12);
  EXPECT_EQ(bar()->Slider()->value(), 12);
  Trigger("watchAction");
  const QImage end = form->turtle().Canvas().copy();

  // After statement 6, two sides: the turtle at the second side's end,
  // turned down, and "right 90" the statement shown.
  Slide(6);
  EXPECT_TRUE(panel()->ShowingMoment());
  EXPECT_EQ(ShownAt(Side(0)), qRgb(0, 0, 0));
  EXPECT_EQ(ShownAt(Side(1) + QPoint(-20, 0)), qRgb(0, 0, 0));
  EXPECT_EQ(ShownAt(Side(2)), qRgb(255, 255, 255));
  EXPECT_EQ(ShownAt(Side(3) + QPoint(-20, 0)), qRgb(255, 255, 255));
  QImage rebuilt = RebuildCanvas(form->turtle().Record(), 6);
  const QRect visible = panel()->contentsRect().adjusted(0, 0, 0, -bar()->height());
  const QImage shown = Shown().copy(visible);
  // The canvas shown is the record's rebuild, but for the turtle picture.
  const QRect turtleThen(home + QPoint(100, -100) - kPictureOffsetInPanel, kPictureSizeInPanel);
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QPoint canvasPoint = QPoint(x, y) + visible.topLeft() - DrawingPanel::kCanvasOrigin;
      if (!rebuilt.rect().contains(canvasPoint) || turtleThen.contains(canvasPoint + DrawingPanel::kCanvasOrigin))
        continue;
      if (shown.pixel(x, y) != rebuilt.pixel(canvasPoint)) ++differing;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(Highlighted(), QStringList{QStringLiteral("right 90")});
  const QStringList rows = form->watchPanel()->Rows();
  EXPECT_EQ(rows.mid(0, 3), QStringList({QStringLiteral("x: %1").arg(home.x() + 100),
                                         QStringLiteral("y: %1").arg(home.y() - 100), QStringLiteral("heading: 180")}));

  // Saving, printing and the next run see the end.
  EXPECT_EQ(form->turtle().Canvas(), end);
  const QString path = Path(QStringLiteral("end.png"));
  dialogs.saveAnswers = {path};
  Trigger("savePictureAction");
  EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), form->turtle().VisiblePart());

  // Back to the end: the canvas itself, no statement highlighted.
  QTest::keyClick(bar()->Slider(), Qt::Key_End);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel()->ShowingMoment(); }));
  EXPECT_TRUE(Highlighted().isEmpty());
  EXPECT_EQ(ShownAt(Side(2)), qRgb(0, 0, 0));

  // At statement 0 nothing is drawn yet; the next run starts from the end.
  Slide(0);
  EXPECT_EQ(ShownAt(Side(0)), qRgb(255, 255, 255));
  SetCode(QStringLiteral("forward 10"));
  form->runProgram();
  LetFullSpeedRun();
  EXPECT_FALSE(panel()->ShowingMoment());
  EXPECT_EQ(ShownAt(Side(2)), qRgb(0, 0, 0));
  EXPECT_EQ(bar()->Slider()->maximum(), 1);
}

TEST_F(HistoryTest, TheSliderShowsWhileARunIsPausedAndGoesWhileItRuns) {
  SetCode(kSquare);
  form->stepProgram();
  form->stepProgram();
  form->stepProgram();
  ASSERT_TRUE(form->runController().Paused());
  ASSERT_TRUE(bar()->isVisible());
  EXPECT_EQ(bar()->Slider()->maximum(), 3);
  Slide(0);
  EXPECT_TRUE(panel()->ShowingMoment());
  Trigger("slowSpeedAction");
  form->runProgram();
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_FALSE(panel()->ShowingMoment());
  form->stopProgram();
  EXPECT_TRUE(bar()->isVisible());
}

TEST_F(HistoryTest, ANewProgramEndsTheHistory) {
  ASSERT_TRUE(bar()->isVisible());
  PutCaret(QStringLiteral("forward 100"));
  ASSERT_TRUE(panel()->Glowing());
  dialogs.askAnswers = {QMessageBox::No};
  Trigger("newAction");
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_FALSE(panel()->Glowing());
}

}  // namespace
}  // namespace telvaro::testing
