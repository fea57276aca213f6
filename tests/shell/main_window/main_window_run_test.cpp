// Run and Stop in the window: events are processed during a run, Stop ends
// it, a wait does not freeze the window, and exit during a run waits for it.
// A run goes on from the event loop, which the tests let run.

#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <functional>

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

// Every item of the menu bar's menus, submenus included.
QList<QAction*> MenuItems(const QMenuBar& menuBar) {
  QList<QAction*> items;
  const std::function<void(const QMenu&)> collect = [&](const QMenu& menu) {
    for (QAction* item : menu.actions()) {
      if (item->isSeparator()) continue;
      if (item->menu())
        collect(*item->menu());
      else
        items.append(item);
    }
  };
  for (QAction* title : menuBar.actions()) collect(*title->menu());
  return items;
}

// Run waits while a run goes on and takes it up again when it is paused;
// every other command, the speed box and the code section stay at the
// pupil's hand in every state of a run.
TEST_F(RunTest, WhatTheWindowAcceptsInEachStateOfARun) {
  dialogs.saveAnswers = {Path(QStringLiteral("run.tlv"))};
  Trigger("saveAction");
  struct Case {
    const char* state;
    std::function<void()> enter;
    bool running;
    bool runAccepted;
  };
  const Case cases[] = {
      {"no run", [] {}, false, true},
      {"full speed", [&] { form->runProgram(); }, true, false},
      {"a wait",
       [&] {
         SetCode(QStringLiteral("wait 60000"));
         form->runProgram();
         ASSERT_TRUE(QTest::qWaitFor([&] { return form->interpreter().StatementsExecuted() == 1; }, 2000));
       },
       true, false},
      {"paced",
       [&] {
         Trigger("slowSpeedAction");
         form->runProgram();
       },
       true, false},
      {"paused", [&] { form->stepProgram(); }, true, true},
      {"paused after a full-speed stretch",
       [&] {
         form->runProgram();
         Trigger("stepAction");
         LetFullSpeedRun();
       },
       true, true},
      // Yes to the exit question leaves the run going on to its end.
      {"exit confirmed during the run",
       [&] {
         Trigger("saveAction");
         form->runProgram();
         dialogs.askAnswers = {QMessageBox::Ok};
         form->close();
       },
       true, false},
  };
  const QList<QAction*> items = MenuItems(*form->menuBar());
  ASSERT_TRUE(items.contains(form->action(QStringLiteral("runAction"))));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    SetCode(kLongRun);
    c.enter();
    ASSERT_EQ(form->Running(), c.running);
    for (QAction* item : items) {
      const bool expected = item->objectName() != QStringLiteral("runAction") || c.runAccepted;
      EXPECT_EQ(item->isEnabled(), expected) << qPrintable(item->objectName());
    }
    for (const char* button : {"runButton", "stepButton", "stopButton", "newButton", "musicEditorButton"}) {
      const bool expected = QLatin1StringView(button) != QLatin1StringView("runButton") || c.runAccepted;
      EXPECT_EQ(form->findChild<QToolButton*>(QLatin1StringView(button))->isEnabled(), expected) << button;
    }
    EXPECT_TRUE(form->findChild<QComboBox*>(QStringLiteral("speedBox"))->isEnabled());
    EXPECT_FALSE(form->codeEdit()->isReadOnly());
    Trigger("stopAction");
    Trigger("fullSpeedAction");
    EXPECT_FALSE(form->Running());
  }
  // The exit confirmed during the run closed the window at Stop.
  EXPECT_FALSE(form->isVisible());
}

// A paced or paused run could take all day: Yes to the exit question stops
// it and the window closes; No leaves the run and the window as they were.
TEST_F(RunTest, ExitDuringAPacedOrPausedRun) {
  struct Case {
    const char* state;
    std::function<void()> enter;
    QMessageBox::StandardButton answer;
    bool closes;
  };
  const Case cases[] = {
      {"paced, yes",
       [&] {
         Trigger("slowSpeedAction");
         form->runProgram();
       },
       QMessageBox::Ok, true},
      {"paused, yes", [&] { form->stepProgram(); }, QMessageBox::Ok, true},
      {"paced, no",
       [&] {
         Trigger("slowSpeedAction");
         form->runProgram();
       },
       QMessageBox::Cancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    form.reset();
    form = std::make_unique<MainWindow>(dialogs);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    SetCode(kLongRun);
    dialogs.saveAnswers = {Path(QStringLiteral("run.tlv"))};
    Trigger("saveAction");
    c.enter();
    ASSERT_TRUE(form->Running());
    dialogs.questions.clear();
    dialogs.askAnswers = {c.answer};
    // Turned down for now: a closing window waits for its run to end.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(dialogs.questions.size(), 1u);
    if (c.closes) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000));
      EXPECT_FALSE(form->Running());
      EXPECT_TRUE(form->interpreter().Halted());
    } else {
      QTest::qWait(100);
      EXPECT_TRUE(form->isVisible());
      EXPECT_TRUE(form->Running());
      Trigger("stopAction");
      EXPECT_TRUE(form->isVisible());
    }
  }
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
