// Paced, stepped and full-speed runs in the window: one statement per time
// slot, the glide of moves and turns over an untouched canvas, Step and
// Run, a change of speed and Stop during a run, and a canvas that ends the
// same at every speed. Time is a clock the tests move themselves.

#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>

#include "interpreter/interpreter.h"
#include "shell/code_section/code_marks.h"
#include "shell/drawing_panel/drawing_panel.h"
#include "shell/runs/run_controller.h"
#include "shell/shell_fixture.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

using namespace std::chrono_literals;

const QString kSquare = QStringLiteral("pendown repeat 4 [forward 100 right 90]");
// Every kind of statement that changes the drawing.
const QString kEverything = QStringLiteral(
    "pendown penwidth 7 pencolor 4 forward 60 right 30 backward 40 left 75\n"
    "write \"ab\" go 30, 40 penwidth 1 forward 10 home pendown right 45 forward 50\n"
    "hideturtle forward 20 showturtle pencolor 9 penwidth 0 right 720 forward 15 clean forward 5");

class PacedRunTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    controller().SetClock([this] { return now; });
  }

  RunController& controller() { return form->runController(); }
  quint64 Executed() { return form->interpreter().StatementsExecuted(); }
  void Advance(std::chrono::milliseconds time) {
    now += time;
    controller().Tick();
  }
  // The panel as the screen shows it, the glide view included.
  QImage Screen() { return form->drawingPanel()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QRgb ScreenPixel(QPoint canvasPoint) { return Screen().pixel(canvasPoint + DrawingPanel::kCanvasOrigin); }
  QPoint Home() { return form->turtle().HomePoint(); }
  // Runs `code` at full speed on a fresh canvas and returns the canvas and
  // the panel as shown.
  std::pair<QImage, QImage> FullSpeedResult(const QString& code) {
    form->turtle().ResetCanvas();
    form->drawingPanel()->ShowAll();
    Trigger("fullSpeedAction");
    Run(code);
    EXPECT_FALSE(form->Running());
    QImage canvas = form->turtle().Canvas().copy();
    return {canvas, Screen()};
  }

  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
};

TEST_F(PacedRunTest, EachStatementWaitsForItsTimeSlot) {
  Trigger("slowSpeedAction");  // 4 statements a second
  int shown = 0;
  QObject::connect(&controller(), &RunController::StatementRun, form.get(), [&] { ++shown; });
  Run(kSquare);
  // Run returns after the first statement; the window stays live.
  EXPECT_TRUE(form->Running());
  EXPECT_EQ(Executed(), 1u);
  EXPECT_FALSE(form->action(QStringLiteral("runAction"))->isEnabled());
  Advance(249ms);
  EXPECT_EQ(Executed(), 1u);
  // pendown, repeat 4 and four passes of two statements: ten slots of
  // 250 ms, and the end is found at the start of the eleventh.
  for (quint64 slot = 2; slot <= 10; ++slot) {
    Advance(1ms);
    EXPECT_EQ(Executed(), slot);
    Advance(249ms);
    EXPECT_EQ(Executed(), slot);
    EXPECT_TRUE(form->Running());
  }
  Advance(1ms);
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(shown, 10);
  EXPECT_TRUE(form->action(QStringLiteral("runAction"))->isEnabled());
  EXPECT_TRUE(form->interpreter().Halted());
}

TEST_F(PacedRunTest, TheLineGrowsAndTheTurtleTravelsAlongIt) {
  Trigger("slowSpeedAction");
  const QPoint home = Home();
  Run(QStringLiteral("pendown forward 200"));
  Advance(250ms);
  ASSERT_EQ(Executed(), 2u);
  // The statement drew the whole line on the canvas at once ...
  EXPECT_EQ(form->turtle().Canvas().pixel(home + QPoint(0, -170)), qRgb(0, 0, 0));
  // ... while the screen shows it growing: half the glide, half the line.
  Advance(94ms);
  EXPECT_NEAR(controller().Glide().Progress(), 0.5, 0.01);
  EXPECT_NEAR(controller().Glide().TurtlePointNow().y(), home.y() - 100, 2);
  EXPECT_EQ(ScreenPixel(home + QPoint(0, -40)), qRgb(0, 0, 0));
  EXPECT_EQ(ScreenPixel(home + QPoint(0, -150)), qRgb(255, 255, 255));
  Advance(94ms);
  EXPECT_FALSE(controller().Glide().Active());
  EXPECT_EQ(ScreenPixel(home + QPoint(0, -150)), qRgb(0, 0, 0));
}

TEST_F(PacedRunTest, ATurnTurnsThePictureAndWholeTurnsAreLeftOut) {
  Trigger("verySlowSpeedAction");  // 1 statement a second, 750 ms glide
  Run(QStringLiteral("right 90 left 1125"));
  const GlideView& glide = controller().Glide();
  ASSERT_TRUE(glide.Active());
  const QImage start = Screen();
  Advance(375ms);
  EXPECT_NEAR(double(glide.AngleNow()), 45.0, 0.5);
  EXPECT_NE(Screen(), start);
  Advance(625ms);
  // left 1125 shows as three whole turns and 45 degrees: only the 45.
  Advance(375ms);
  EXPECT_NEAR(double(glide.AngleNow()), 90.0 - 22.5, 0.5);
}

TEST_F(PacedRunTest, EveryStatementLeavesTheCanvasAsAtFullSpeed) {
  const auto [fullCanvas, fullScreen] = FullSpeedResult(kEverything);
  form->turtle().ResetCanvas();
  form->drawingPanel()->ShowAll();
  Trigger("fastSpeedAction");
  Run(kEverything);
  // Half way through every glide, then to its end.
  while (form->Running()) {
    Advance(19ms);
    Advance(31ms);
  }
  EXPECT_EQ(form->turtle().Canvas(), fullCanvas);
  EXPECT_EQ(Screen(), fullScreen);
}

TEST_F(PacedRunTest, StepRunsOneStatementAndRunGoesOnAtTheChosenSpeed) {
  const auto [fullCanvas, fullScreen] = FullSpeedResult(kSquare);
  form->turtle().ResetCanvas();
  form->drawingPanel()->ShowAll();
  SetCode(kSquare);
  QTest::keyClick(form->codeEdit(), Qt::Key_F10);
  EXPECT_EQ(Executed(), 1u);
  EXPECT_TRUE(controller().Paused());
  EXPECT_EQ(Highlighted(), QStringList{QStringLiteral("pendown")});
  // Paused, Run is there to go on.
  EXPECT_TRUE(form->action(QStringLiteral("runAction"))->isEnabled());
  Advance(10s);
  EXPECT_EQ(Executed(), 1u);
  QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("stepButton")), Qt::LeftButton);
  EXPECT_EQ(Highlighted(), QStringList{QStringLiteral("repeat 4")});
  for (const char* statement : {"forward 100", "right 90", "forward 100"}) {
    Trigger("stepAction");
    EXPECT_EQ(Highlighted(), QStringList{QLatin1StringView(statement)});
  }
  EXPECT_EQ(Executed(), 5u);
  // The full speed chosen: Run finishes the program.
  form->runProgram();
  LetFullSpeedRun();
  EXPECT_FALSE(form->Running());
  EXPECT_TRUE(form->codeMarks().CurrentSpans().empty());
  EXPECT_EQ(form->turtle().Canvas(), fullCanvas);
  EXPECT_EQ(Screen(), fullScreen);
}

TEST_F(PacedRunTest, StepByStepSpeedMakesRunTakeOneStep) {
  Trigger("stepByStepAction");
  Run(kSquare);
  EXPECT_EQ(Executed(), 1u);
  EXPECT_TRUE(controller().Paused());
  form->runProgram();
  EXPECT_EQ(Executed(), 2u);
  Trigger("slowSpeedAction");
  form->runProgram();
  // The glide of the step ends first; the next slot follows.
  EXPECT_EQ(Executed(), 2u);
  Advance(1s);
  EXPECT_EQ(Executed(), 3u);
  EXPECT_FALSE(controller().Paused());
}

TEST_F(PacedRunTest, TheSpeedChangesDuringARun) {
  const auto [fullCanvas, fullScreen] = FullSpeedResult(kSquare);
  form->turtle().ResetCanvas();
  form->drawingPanel()->ShowAll();
  Trigger("verySlowSpeedAction");
  Run(kSquare);
  Advance(1s);
  EXPECT_EQ(Executed(), 2u);
  // Faster at once: the next statement comes 50 ms after this one began.
  Trigger("fastSpeedAction");
  Advance(50ms);
  EXPECT_EQ(Executed(), 3u);
  // Step by step: the run pauses after the statement under way.
  Trigger("stepByStepAction");
  Advance(1s);
  EXPECT_EQ(Executed(), 3u);
  EXPECT_TRUE(controller().Paused());
  // Full speed: Run finishes the program.
  Trigger("fullSpeedAction");
  form->runProgram();
  LetFullSpeedRun();
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(form->turtle().Canvas(), fullCanvas);
  EXPECT_EQ(Screen(), fullScreen);
}

TEST_F(PacedRunTest, FullSpeedChosenDuringAPacedRunFinishesItAtTheNextTick) {
  Trigger("slowSpeedAction");
  Run(kSquare);
  Trigger("fullSpeedAction");
  controller().Tick();
  LetFullSpeedRun();
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(Executed(), 10u);
}

TEST_F(PacedRunTest, AFullSpeedRunSlowsDownOrPausesWhenAskedDuringIt) {
  const QString endless = QStringLiteral("pendown repeat 10000000 [forward 1 right 1]");
  QTimer::singleShot(50, form.get(), [&] { Trigger("slowSpeedAction"); });
  Run(endless);
  // The full-speed stretch ended there; the run goes on, paced.
  ASSERT_TRUE(form->Running());
  EXPECT_FALSE(controller().Paused());
  EXPECT_FALSE(Highlighted().isEmpty());
  const quint64 executed = Executed();
  Advance(250ms);
  EXPECT_EQ(Executed(), executed + 1);
  Trigger("stopAction");
  EXPECT_FALSE(form->Running());

  Trigger("fullSpeedAction");
  QTimer::singleShot(50, form.get(), [&] { Trigger("stepAction"); });
  Run(endless);
  ASSERT_TRUE(form->Running());
  EXPECT_TRUE(controller().Paused());
  EXPECT_FALSE(Highlighted().isEmpty());
  const quint64 paused = Executed();
  Advance(10s);
  EXPECT_EQ(Executed(), paused);
  form->stopProgram();
}

TEST_F(PacedRunTest, StopDuringAGlideEndsTheRunAtOnce) {
  Trigger("verySlowSpeedAction");
  const QPoint home = Home();
  Run(QStringLiteral("pendown forward 200 forward 100"));
  Advance(1s);
  Advance(300ms);
  ASSERT_TRUE(controller().Glide().Active());
  QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("stopButton")), Qt::LeftButton);
  EXPECT_FALSE(form->Running());
  EXPECT_FALSE(controller().Glide().Active());
  EXPECT_TRUE(form->interpreter().Halted());
  EXPECT_EQ(Executed(), 2u);
  // The statement under way was done; the screen shows all it drew.
  EXPECT_EQ(ScreenPixel(home + QPoint(0, -150)), qRgb(0, 0, 0));
  EXPECT_EQ(form->turtle().TurtlePoint(), home + QPoint(0, -200));
}

TEST_F(PacedRunTest, YesToExitDuringAPausedRunStopsItAndCloses) {
  SetCode(kSquare);
  dialogs.saveAnswers = {Path(QStringLiteral("square.tlv"))};
  Trigger("saveAction");
  Trigger("stepAction");
  ASSERT_TRUE(controller().Paused());
  dialogs.askAnswers = {QMessageBox::Ok};
  form->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000));
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(Executed(), 1u);
}

TEST_F(PacedRunTest, AnErrorEndsAPacedRunWithItsMessage) {
  form->useLanguage(Language::English);
  Trigger("slowSpeedAction");
  Run(QStringLiteral("forward 10 variable 1x forward 10"));
  Advance(250ms);
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(Executed(), 2u);
  EXPECT_EQ(form->messageView()->toPlainText(), QString::fromUtf8("• \"1x\" variable name must begin with a letter"));
}

// The wait of a wait statement lasts its own time, however the clock of
// the slots moves; the statement's highlight, and its slot, come when the
// wait is over.
TEST_F(PacedRunTest, AWaitStatementShowsWhenItsWaitIsOver) {
  Trigger("slowSpeedAction");
  Run(QStringLiteral("forward 10 wait 400 forward 20"));
  Advance(250ms);
  EXPECT_EQ(Executed(), 2u);
  EXPECT_EQ(Highlighted(), QStringList{QStringLiteral("forward 10")});
  Advance(10s);
  EXPECT_EQ(Executed(), 2u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Highlighted() == QStringList{QStringLiteral("wait 400")}; }, 5000));
  Advance(249ms);
  EXPECT_EQ(Executed(), 2u);
  Advance(1ms);
  EXPECT_EQ(Executed(), 3u);
}

// Step onto a wait: no further Step runs during it, and Stop ends it at once.
TEST_F(PacedRunTest, StopEndsTheWaitOfAStep) {
  SetCode(QStringLiteral("wait 3000 forward 10"));
  Trigger("stepAction");
  EXPECT_EQ(Executed(), 1u);
  EXPECT_TRUE(form->Running());
  Trigger("stepAction");
  EXPECT_EQ(Executed(), 1u);
  Trigger("stopAction");
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(form->turtle().TurtlePoint(), Home());
}

// A wait lets events in, a change of speed and its timer among them; they
// must not start the next statement inside the one under way.
TEST_F(PacedRunTest, AWaitKeepsItsSlotToItself) {
  Trigger("fastSpeedAction");
  controller().SetClock([] { return std::chrono::steady_clock::now(); });
  QTimer::singleShot(50, form.get(), [&] { Trigger("slowSpeedAction"); });
  Run(QStringLiteral("wait 300 forward 10"));
  EXPECT_EQ(Executed(), 1u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Running(); }, 5000));
  EXPECT_EQ(Executed(), 2u);
}

}  // namespace
}  // namespace telvaro::testing
