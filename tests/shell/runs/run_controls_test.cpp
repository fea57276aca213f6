// The speed choice in the Run menu and on the tool bar, and the Step
// command: the two controls show the same choice, the run follows it, and
// every caption and hint follows the language.

#include "shell/runs/run_controls.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "shell/runs/run_controller.h"
#include "shell/shell_fixture.h"

namespace telvaro::testing {
namespace {

using RunControlsTest = ShellTest;

// Both tests drive the shown main window of ShellTest, look up its widgets and actions by object
// name, and compare what they show with the expected state. A speed's RunSpeed value doubles as
// its index in the combo box, so the box's entries must stay in enum order. The first test changes
// the speed from each control in turn and checks that the other side follows; the second switches
// the language of one live window and rereads its texts.
QComboBox* SpeedBox(MainWindow& form) { return form.findChild<QComboBox*>(QStringLiteral("speedBox")); }

TEST_F(RunControlsTest, MenuAndToolBarShowTheSameSpeed) {
  QComboBox* box = SpeedBox(*form);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_TRUE(form->action(QStringLiteral("fullSpeedAction"))->isChecked());
  EXPECT_EQ(form->runController().Speed(), RunSpeed::Full);

  Trigger("verySlowSpeedAction");
  EXPECT_EQ(box->currentIndex(), int(RunSpeed::VerySlow));
  EXPECT_EQ(form->runController().Speed(), RunSpeed::VerySlow);

  // Emitting activated stands for a user's pick; it does not move the box's own index, so the
  // checks look at the menu and the controller instead.
  box->activated(int(RunSpeed::Fast));
  EXPECT_TRUE(form->action(QStringLiteral("fastSpeedAction"))->isChecked());
  EXPECT_FALSE(form->action(QStringLiteral("verySlowSpeedAction"))->isChecked());
  EXPECT_EQ(form->runController().Speed(), RunSpeed::Fast);
}

TEST_F(RunControlsTest, CaptionsAndHintsFollowTheLanguage) {
  struct Expected {
    Language language;
    const char* step;
    const char* stepHint;
    const char* menu;
    QStringList speeds;
    const char* slowHint;
  };
  const Expected languages[] = {
      {Language::Azerbaijani, "Bir addım", "Bir komandanı yerinə yetir və dayan (F10)", "Sürət",
       {"Tam sürətlə", "Dovşan kimi", "Bağa kimi", "İlbiz kimi", "Addım-addım"}, "Saniyədə 4 komanda"},
      {Language::Russian, "Один шаг", "Выполнить одну команду и остановиться (F10)", "Скорость",
       {"Полная скорость", "Как зайчик", "Как черепашка", "Как улитка", "По шагам"}, "4 команды в секунду"},
      {Language::English, "One step", "Run one command and stop (F10)", "Speed",
       {"Full speed", "Like a rabbit", "Like a turtle", "Like a snail", "Step by step"}, "4 commands a second"},
  };
  // Fetched once, before any switch: the window must retext this same box in place, since
  // replacing it would leave the pointer dangling.
  QComboBox* box = SpeedBox(*form);
  for (const Expected& e : languages) {
    form->useLanguage(e.language);
    QAction* step = form->action(QStringLiteral("stepAction"));
    EXPECT_EQ(step->text(), QString::fromUtf8(e.step));
    EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("stepButton"))->toolTip(), QString::fromUtf8(e.stepHint));
    EXPECT_EQ(step->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("speedMenu"))->title(), QString::fromUtf8(e.menu));
    // Both lists are read whole and in order, so a missing, extra or swapped entry fails the
    // comparison as well as a wrong caption.
    QStringList menuItems;
    QStringList boxItems;
    for (QAction* a : form->findChild<QMenu*>(QStringLiteral("speedMenu"))->actions()) menuItems.append(a->text());
    for (int i = 0; i < box->count(); ++i) boxItems.append(box->itemText(i));
    EXPECT_EQ(menuItems, e.speeds);
    EXPECT_EQ(boxItems, e.speeds);
    EXPECT_EQ(form->action(QStringLiteral("slowSpeedAction"))->toolTip(), QString::fromUtf8(e.slowHint));
    EXPECT_EQ(box->itemData(int(RunSpeed::Slow), Qt::ToolTipRole).toString(), QString::fromUtf8(e.slowHint));
    EXPECT_FALSE(box->toolTip().isEmpty());
  }
}

}  // namespace
}  // namespace telvaro::testing
