/*
 * Builds the Step command and five mutually exclusive speed actions, and on request a box offering
 * the same speeds. The checked action is the one place where the choice is stored: Speed reads it
 * there, and a pick in the submenu or the box goes through SetSpeed, which updates both and then
 * emits SpeedChosen. The constructor sets no captions, so ApplyLanguage has to run before the
 * actions are shown.
 */
#include "shell/runs/run_controls.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QIcon>
#include <QMenu>
#include <QWidget>

#include <array>

namespace telvaro {
namespace {

// One speed as the user meets it. The rows of kSpeeds must stand in the order of RunSpeed's
// values, because SetSpeed and the box turn a speed into an index with a plain cast: a row moved
// alone would check another speed's action.
struct SpeedEntry {
  RunSpeed speed;
  const char* action;
  Translated caption;
  Translated hint;
};

// Named after animals a child knows, the turtle itself in the middle; the
// hints give the pace in numbers.
const std::array<SpeedEntry, 5> kSpeeds{{
    {RunSpeed::Full,
     "fullSpeedAction",
     {{"Tam sürətlə", "Полная скорость", "Full speed"}},
     {{"Proqram bacardığı qədər sürətlə çalışır", "Программа выполняется так быстро, как может",
       "The program runs as fast as it can"}}},
    {RunSpeed::Fast,
     "fastSpeedAction",
     {{"Dovşan kimi", "Как зайчик", "Like a rabbit"}},
     {{"Saniyədə 20 komanda", "20 команд в секунду", "20 commands a second"}}},
    {RunSpeed::Slow,
     "slowSpeedAction",
     {{"Bağa kimi", "Как черепашка", "Like a turtle"}},
     {{"Saniyədə 4 komanda", "4 команды в секунду", "4 commands a second"}}},
    {RunSpeed::VerySlow,
     "verySlowSpeedAction",
     {{"İlbiz kimi", "Как улитка", "Like a snail"}},
     {{"Saniyədə 1 komanda", "1 команда в секунду", "1 command a second"}}},
    {RunSpeed::StepByStep,
     "stepByStepAction",
     {{"Addım-addım", "По шагам", "Step by step"}},
     {{"Hər komandadan sonra dayanır; növbəti addım F10 ilə", "Останавливается после каждой команды; следующий шаг — F10",
       "Stops after every command; F10 takes the next step"}}},
}};

constexpr Translated kStep{{"Bir addım", "Один шаг", "One step"}};
constexpr Translated kStepHint{
    {"Bir komandanı yerinə yetir və dayan (F10)", "Выполнить одну команду и остановиться (F10)",
     "Run one command and stop (F10)"}};
constexpr Translated kSpeedMenu{{"Sürət", "Скорость", "Speed"}};
constexpr Translated kSpeedBoxHint{{"Bağa proqramı hansı sürətlə çalışdırsın", "С какой скоростью черепашка выполняет программу",
                                    "How fast the turtle runs the program"}};

}  // namespace

RunControls::RunControls(QWidget* window) : QObject(window) {
  stepAction_ = new QAction(window);
  stepAction_->setObjectName(QStringLiteral("stepAction"));
  stepAction_->setShortcut(QKeySequence(Qt::Key_F10));
  stepAction_->setIcon(QIcon(QStringLiteral(":/icons/step.png")));
  speedGroup_ = new QActionGroup(this);
  // Appending in table order makes speedActions_[i] the action of kSpeeds[i], which Speed and
  // ApplyLanguage count on.
  for (const SpeedEntry& entry : kSpeeds) {
    auto* action = new QAction(window);
    action->setObjectName(QLatin1StringView(entry.action));
    action->setCheckable(true);
    action->setChecked(entry.speed == RunSpeed::Full);
    speedGroup_->addAction(action);
    speedActions_.append(action);
    // triggered comes when the user activates the action, not from setChecked, so SetSpeed can
    // check an action without being called again.
    connect(action, &QAction::triggered, this, [this, speed = entry.speed] { SetSpeed(speed); });
  }
}

void RunControls::SetAccepting(bool step, bool speed) {
  stepAction_->setEnabled(step);
  speedGroup_->setEnabled(speed);
  // The box is null until SpeedBox is first called.
  if (speedBox_) speedBox_->setEnabled(speed);
}

// Later calls return the same box and ignore their parent argument.
QComboBox* RunControls::SpeedBox(QWidget* parent) {
  if (speedBox_) return speedBox_;
  speedBox_ = new QComboBox(parent);
  speedBox_->setObjectName(QStringLiteral("speedBox"));
  // Choosing a speed leaves the keyboard with the code section.
  speedBox_->setFocusPolicy(Qt::NoFocus);
  // The speeds' names differ in length from language to language.
  speedBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The items are added empty: setCurrentIndex needs them to exist, and ApplyLanguage only renames
  // items that are already there.
  for (std::size_t i = 0; i < kSpeeds.size(); ++i) speedBox_->addItem(QString());
  speedBox_->setCurrentIndex(int(Speed()));
  // activated reports the user's choice only, unlike currentIndexChanged, so setCurrentIndex in
  // SetSpeed does not come back here.
  connect(speedBox_, &QComboBox::activated, this, [this](int index) { SetSpeed(RunSpeed(index)); });
  ApplyLanguage(language_);
  return speedBox_;
}

RunSpeed RunControls::Speed() const {
  for (std::size_t i = 0; i < kSpeeds.size(); ++i)
    if (speedActions_[qsizetype(i)]->isChecked()) return kSpeeds[i].speed;
  return RunSpeed::Full;
}

// Checking one action unchecks the former one through the group. SpeedChosen is emitted even when
// the speed was already set.
void RunControls::SetSpeed(RunSpeed speed) {
  speedActions_[int(speed)]->setChecked(true);
  if (speedBox_) speedBox_->setCurrentIndex(int(speed));
  emit SpeedChosen(speed);
}

void RunControls::ApplyLanguage(Language language) {
  language_ = language;
  stepAction_->setText(kStep.In(language));
  stepAction_->setToolTip(kStepHint.In(language));
  for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
    QAction* action = speedActions_[qsizetype(i)];
    action->setText(kSpeeds[i].caption.In(language));
    action->setToolTip(kSpeeds[i].hint.In(language));
    if (speedBox_) {
      speedBox_->setItemText(int(i), kSpeeds[i].caption.In(language));
      speedBox_->setItemData(int(i), kSpeeds[i].hint.In(language), Qt::ToolTipRole);
    }
  }
  if (speedBox_) {
    speedBox_->setToolTip(kSpeedBoxHint.In(language));
    speedBox_->setAccessibleName(kSpeedMenu.In(language));
  }
  // The submenu is looked up by name below the window at each call, so it must exist by then to
  // get its title.
  if (auto* menu = parent()->findChild<QMenu*>(QStringLiteral("speedMenu"))) {
    menu->setTitle(kSpeedMenu.In(language));
    // Menus show their items' hints only when asked to.
    menu->setToolTipsVisible(true);
  }
}

}  // namespace telvaro
