// Run and Stop in the window: events are processed during a run, Stop ends
// it, a wait does not freeze the window, and exit during a run waits for it.
// A run goes on from the event loop, which the tests let run.

#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "interpreter/interpreter.h"
#include "shell/drawing_panel/drawing_panel.h"
#include "shell/shell_fixture.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

using RunTest = ShellTest;

// A repeat far longer than any test waits for.
const QString kLongRun = QStringLiteral("pendown repeat 10000000 [forward 1 right 1]");

TEST_F(RunTest, RunDrawsAndReportsInTheMessageSection) {
  form->useLanguage(Language::English);
  form->messageView()->appendPlainText(QStringLiteral("• old"));
  Run(QStringLiteral("pendown repeat 4 [forward 100 right 90] abc"));
  const QPoint home = form->turtle().HomePoint();
  EXPECT_EQ(form->turtle().TurtlePoint(), home);
  EXPECT_EQ(form->turtle().Canvas().pixel(home + QPoint(50, -100)), qRgb(0, 0, 0));
  EXPECT_EQ(form->messageView()->toPlainText(), QString::fromUtf8("• \"abc\" is not written correctly"));
  EXPECT_TRUE(form->action(QStringLiteral("runAction"))->isEnabled());
  EXPECT_TRUE(form->interpreter().Halted());
}

TEST_F(RunTest, MessagesAppearWhileTheRunGoesOn) {
  form->useLanguage(Language::English);
  SetCode(QStringLiteral("repeat 100000000 [abc]"));
  int linesDuringRun = 0;
  QTimer::singleShot(100, form.get(), [&] {
    linesDuringRun = form->messageView()->document()->blockCount();
    form->stopProgram();
  });
  form->runProgram();
  LetFullSpeedRun();
  EXPECT_GT(linesDuringRun, 1);
  const QStringList lines = form->messageView()->toPlainText().split(QLatin1Char('\n'));
  EXPECT_GE(lines.size(), linesDuringRun);
  for (const QString& line : {lines.first(), lines.last()})
    EXPECT_EQ(line, QString::fromUtf8("• \"abc\" is not written correctly"));
}

TEST_F(RunTest, StopDuringALongRepeatEndsTheRun) {
  SetCode(kLongRun);
  form->messageView()->appendPlainText(QStringLiteral("• stays"));
  bool runDisabledDuringRun = true;
  quint64 statementsAtStop = 0;
  QTimer::singleShot(100, form.get(), [&] {
    runDisabledDuringRun = !form->action(QStringLiteral("runAction"))->isEnabled();
    statementsAtStop = form->interpreter().StatementsExecuted();
    QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("stopButton")), Qt::LeftButton);
  });
  form->runProgram();
  LetFullSpeedRun();
  EXPECT_TRUE(runDisabledDuringRun);
  EXPECT_GT(statementsAtStop, 0u);
  // At most the statement that was about to run is still executed.
  EXPECT_LE(form->interpreter().StatementsExecuted(), statementsAtStop + 1);
  EXPECT_TRUE(form->interpreter().Halted());
  EXPECT_FALSE(form->Running());
  EXPECT_TRUE(form->action(QStringLiteral("runAction"))->isEnabled());
  EXPECT_EQ(form->messageView()->toPlainText(), QString());  // emptied by Run, nothing added
}

// Counts the paint events a widget gets while the window runs a program.
class PaintsDuringRun : public QObject {
 public:
  explicit PaintsDuringRun(const MainWindow& form) : form_(form) {}
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && form_.Running()) ++count;
    return false;
  }

 private:
  const MainWindow& form_;
};

TEST_F(RunTest, TheDrawingPanelRepaintsDuringARun) {
  SetCode(kLongRun);
  PaintsDuringRun paints(*form);
  form->drawingPanel()->installEventFilter(&paints);
  QTimer::singleShot(200, form.get(), [&] { form->stopProgram(); });
  form->runProgram();
  LetFullSpeedRun();
  form->drawingPanel()->removeEventFilter(&paints);
  EXPECT_GT(paints.count, 0);
}

TEST_F(RunTest, StopEndsAWaitAtOnce) {
  SetCode(QStringLiteral("wait 60000 forward 10"));
  // Stop from the keyboard.
  QTimer::singleShot(50, form.get(), [&] { QTest::keyClick(form->codeEdit(), Qt::Key_Escape); });
  QElapsedTimer clock;
  clock.start();
  form->runProgram();
  LetFullSpeedRun();
  // Far below the minute the wait asked for.
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_TRUE(form->interpreter().Halted());
}

// A wait holds the run still, not the window: Run returns at once, and Stop
// ends the run there and then.
TEST_F(RunTest, AWaitHoldsTheRunNotTheWindow) {
  SetCode(QStringLiteral("pendown wait 5000 forward 10"));
  QElapsedTimer clock;
  clock.start();
  form->runProgram();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->interpreter().StatementsExecuted() == 2; }, 2000));
  EXPECT_TRUE(form->Running());
  QTest::keyClick(form->codeEdit(), Qt::Key_Escape);
  EXPECT_FALSE(form->Running());
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(form->interpreter().StatementsExecuted(), 2u);
  EXPECT_EQ(form->turtle().TurtlePoint(), form->turtle().HomePoint());
}

TEST_F(RunTest, MenuCommandsRunBetweenStatements) {
  SetCode(kLongRun);
  QTimer::singleShot(50, form.get(), [&] { Trigger("englishAction"); });
  QTimer::singleShot(100, form.get(), [&] { Trigger("stopAction"); });
  form->runProgram();
  LetFullSpeedRun();
  EXPECT_EQ(form->UiLanguage(), Language::English);
  EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("fileMenu"))->title(), QStringLiteral("File"));
}

TEST_F(RunTest, YesToExitDuringARunClosesTheWindowWhenTheRunEnds) {
  SetCode(kLongRun);
  dialogs.saveAnswers = {Path(QStringLiteral("run.tlv"))};
  Trigger("saveAction");
  dialogs.askAnswers = {QMessageBox::Ok};
  bool visibleAfterYes = false;
  QTimer::singleShot(50, form.get(), [&] { form->close(); });
  QTimer::singleShot(150, form.get(), [&] {
    visibleAfterYes = form->isVisible() && form->Running();
    Trigger("stopAction");
  });
  form->runProgram();
  LetFullSpeedRun();
  EXPECT_TRUE(visibleAfterYes);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(dialogs.questions.size(), 1u);
}

}  // namespace
}  // namespace telvaro::testing
