// The watch panel: shown from the Run menu, it lists the turtle's state and
// the variables, after every paced statement and at the end of a
// full-speed run, in the window's language.

#include "shell/runs/watch_panel.h"

#include <QAction>
#include <QTest>

#include <chrono>

#include "shell/runs/run_controller.h"
#include "shell/shell_fixture.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

using namespace std::chrono_literals;

class WatchPanelTest : public ShellTest {
 protected:
  QStringList Rows() { return form->watchPanel()->Rows(); }
  QString X(int dx) { return QStringLiteral("x: %1").arg(form->turtle().HomePoint().x() + dx); }
  QString Y(int dy) { return QStringLiteral("y: %1").arg(form->turtle().HomePoint().y() + dy); }
};

TEST_F(WatchPanelTest, ShowsTheTurtleAndTheVariablesAfterAFullSpeedRun) {
  EXPECT_FALSE(form->watchPanel()->isVisible());
  Trigger("watchAction");
  ASSERT_TRUE(form->watchPanel()->isVisible());
  form->useLanguage(Language::English);
  Run(QStringLiteral("variable size variable Angle variable b size = 30 Angle = 3 * 5\n"
                     "pendown penwidth 4 pencolor 12 right Angle left 105 forward size"));
  // Sorted by name; b was never given a value.
  EXPECT_EQ(Rows(), QStringList({X(-30), Y(0), QStringLiteral("heading: 270"), QStringLiteral("pen: down"),
                                 QStringLiteral("pen width: 4"), QStringLiteral("pen colour: 12"),
                                 QStringLiteral("Angle: 15"), QStringLiteral("b: 0"), QStringLiteral("size: 30")}));
  form->useLanguage(Language::Azerbaijani);
  EXPECT_EQ(Rows().mid(2, 4), QStringList({QString::fromUtf8("istiqamət: 270"), QString::fromUtf8("qələm: endirilib"),
                                           QString::fromUtf8("qələmin eni: 4"), QString::fromUtf8("qələmin rəngi: 12")}));
  // The next run starts with no variables.
  Run(QStringLiteral("right 1 penup"));
  EXPECT_EQ(Rows().mid(2), QStringList({QString::fromUtf8("istiqamət: 271"), QString::fromUtf8("qələm: qaldırılıb"),
                                        QString::fromUtf8("qələmin eni: 4"), QString::fromUtf8("qələmin rəngi: 12")}));
  Trigger("watchAction");
  EXPECT_FALSE(form->watchPanel()->isVisible());
}

TEST_F(WatchPanelTest, FollowsEveryPacedStatement) {
  std::chrono::steady_clock::time_point now{};
  form->runController().SetClock([&] { return now; });
  Trigger("watchAction");
  form->useLanguage(Language::English);
  Trigger("slowSpeedAction");
  Run(QStringLiteral("variable n n = 2 forward 50 n = n + 1"));
  const auto next = [&] {
    now += 250ms;
    form->runController().Tick();
  };
  EXPECT_EQ(Rows().mid(6), QStringList());
  // The statement's glide ends before its slot does.
  now += 200ms;
  form->runController().Tick();
  EXPECT_EQ(Rows().mid(6), QStringList{QStringLiteral("n: 0")});
  next();
  now += 200ms;
  form->runController().Tick();
  EXPECT_EQ(Rows().mid(6), QStringList{QStringLiteral("n: 2")});
  next();
  // During the glide the panel still shows where the turtle was.
  EXPECT_EQ(Rows()[1], Y(0));
  now += 200ms;
  form->runController().Tick();
  EXPECT_EQ(Rows()[1], Y(-50));
  next();
  now += 200ms;
  form->runController().Tick();
  EXPECT_EQ(Rows().mid(6), QStringList{QStringLiteral("n: 3")});
}

}  // namespace
}  // namespace telvaro::testing
