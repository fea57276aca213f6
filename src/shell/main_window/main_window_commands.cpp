// The main window's commands: every action made once from a table, the
// menus, the code section's context menu and the tool bars that show them.

#include "shell/main_window/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "shell/common/language_names.h"
#include "shell/runs/run_controls.h"

namespace telvaro {

namespace {

// Equals the button height in kToolBarButtonSize, so a button fills its bar from top to bottom;
// change the two together.
constexpr int kToolBarHeight = 40;
constexpr QSize kToolBarButtonSize{39, 40};
constexpr QSize kToolIconSize{32, 32};
// Applied as the fixed width of the file tool bar, which puts the next bar at x = 432. The 8-pixel
// divider and nine 39-pixel buttons take 359 of it, leaving 73 for two separators and the bar's
// own margins; buttons that no longer fit would move behind Qt's extension arrow.
constexpr int kMusicToolBarLeft = 432;

struct ActionEntry {
  const char* name;
  void (MainWindow::*handler)();  // null: the window is not available yet
  QKeySequence::StandardKey standardKey;
  const char* key;   // used when there is no standard key
  const char* icon;  // null: no picture
};

// Marks a command without a standard shortcut. The context menu's twins of the edit commands carry
// it because Qt treats a shortcut shared by two enabled actions of one window as ambiguous and
// triggers neither.
constexpr auto kNoKey = QKeySequence::UnknownKey;

// Every command of the main window, made once; menus, tool bars and the
// context menu refer to them by name.
const ActionEntry kActions[] = {
    {"newAction", &MainWindow::newProgram, QKeySequence::New, nullptr, "new"},
    {"openAction", &MainWindow::openProgram, QKeySequence::Open, nullptr, "open"},
    {"saveAction", &MainWindow::saveProgram, QKeySequence::Save, nullptr, "save"},
    {"saveAsAction", &MainWindow::saveProgramAs, QKeySequence::SaveAs, nullptr, nullptr},
    {"printAction", &MainWindow::printDrawing, QKeySequence::Print, nullptr, nullptr},
    {"savePictureAction", &MainWindow::savePicture, kNoKey, nullptr, nullptr},
    {"checkClassAction", &MainWindow::checkClass, kNoKey, nullptr, nullptr},
    {"exitAction", &MainWindow::exitProgram, QKeySequence::Quit, nullptr, nullptr},
    {"undoAction", &MainWindow::undoEdit, QKeySequence::Undo, nullptr, nullptr},
    {"copyAction", &MainWindow::copySelection, QKeySequence::Copy, nullptr, "copy"},
    {"cutAction", &MainWindow::cutSelection, QKeySequence::Cut, nullptr, "cut"},
    {"pasteAction", &MainWindow::pasteClipboard, QKeySequence::Paste, nullptr, "paste"},
    {"deleteAction", &MainWindow::deleteSelection, kNoKey, nullptr, nullptr},
    {"selectAllAction", &MainWindow::selectAllCode, QKeySequence::SelectAll, nullptr, nullptr},
    {"contextUndoAction", &MainWindow::undoEdit, kNoKey, nullptr, nullptr},
    {"contextCopyAction", &MainWindow::copySelection, kNoKey, nullptr, "copy"},
    {"contextCutAction", &MainWindow::cutSelection, kNoKey, nullptr, "cut"},
    {"contextPasteAction", &MainWindow::pasteClipboard, kNoKey, nullptr, "paste"},
    {"contextDeleteAction", &MainWindow::deleteSelection, kNoKey, nullptr, nullptr},
    {"contextSelectAllAction", &MainWindow::selectAllCode, kNoKey, nullptr, nullptr},
    {"runAction", &MainWindow::runProgram, kNoKey, "F9", "run"},
    {"stopAction", &MainWindow::stopProgram, kNoKey, "Esc", "stop"},
    {"turtleAction", &MainWindow::toggleTurtle, kNoKey, nullptr, nullptr},
    {"commandSystemAction", &MainWindow::showCommandSystem, kNoKey, nullptr, nullptr},
    {"aboutAction", &MainWindow::showAbout, kNoKey, nullptr, nullptr},
    {"musicEditorAction", &MainWindow::showMusicEditor, kNoKey, nullptr, "music"},
};

// The markers share the item lists with action names, so no action may be named like one of them
// or begin with ">".
constexpr const char* kSeparator = "-";
// An item naming another menu of the table, which becomes its submenu.
constexpr char kSubmenu = '>';
// Items that stand for one item per language, in the language table's order.
constexpr const char* kLanguageItems = "*use";
constexpr const char* kShowProgramItems = "*showProgram";

// Unused places are filled with null. fileMenu takes all 12 and so has no null at its end; a
// thirteenth item needs a larger array.
struct MenuEntry {
  const char* name;
  std::array<const char*, 12> items;  // up to the first null
};

// Order here is free, since menus are found by name. A submenu must not lead back to a menu that
// contains it, or filling would never end.
const MenuEntry kMenus[] = {
    {"fileMenu",
     {"newAction", "openAction", kSeparator, "saveAction", "saveAsAction", kSeparator, "printAction", "savePictureAction", kSeparator, "checkClassAction", kSeparator, "exitAction"}},
    {"editMenu", {"undoAction", kSeparator, "copyAction", "cutAction", "pasteAction", "deleteAction", kSeparator, "selectAllAction", kSeparator, ">showProgramMenu"}},
    {"showProgramMenu", {kShowProgramItems}},
    {"runMenu", {"runAction", "stepAction", "stopAction", kSeparator, ">speedMenu", "watchAction", kSeparator, "turtleAction"}},
    {"speedMenu", {"fullSpeedAction", "fastSpeedAction", "slowSpeedAction", "verySlowSpeedAction", "stepByStepAction"}},
    {"optionsMenu", {">languageMenu"}},
    {"helpMenu", {"commandSystemAction", "aboutAction"}},
    {"languageMenu", {kLanguageItems}},
    {"codeContextMenu", {"contextUndoAction", kSeparator, "contextCopyAction", "contextCutAction", "contextPasteAction", "contextDeleteAction", kSeparator, "contextSelectAllAction"}},
};

// From left to right. Each name needs an entry in kMenus, because the lookup's result is used
// without a null check.
constexpr const char* kMenuBar[] = {"fileMenu", "editMenu", "runMenu", "optionsMenu", "helpMenu"};

struct ToolBarEntry {
  const char* button;  // null: a separator
  const char* action;
};

constexpr ToolBarEntry kFileToolBar[] = {
    {"newButton", "newAction"}, {"openButton", "openAction"},    {"saveButton", "saveAction"},     {nullptr, nullptr},
    {"copyButton", "copyAction"},          {"cutButton", "cutAction"},   {"pasteButton", "pasteAction"}, {nullptr, nullptr},
    {"runButton", "runAction"},        {"stepButton", "stepAction"}, {"stopButton", "stopAction"},
};
constexpr ToolBarEntry kMusicToolBar[] = {{"musicEditorButton", "musicEditorAction"}};

const MenuEntry* FindMenuEntry(QLatin1StringView name) {
  for (const MenuEntry& entry : kMenus)
    if (name == QLatin1StringView(entry.name)) return &entry;
  return nullptr;
}

}  // namespace

// Runs before CreateMenus and CreateToolBars, which find their actions in actions_ by name. Texts
// are not set here.
void MainWindow::CreateActions() {
  // The window owns the action as its parent; actions_ only points to it. The object name is also
  // the key, so a repeated name would hide the earlier action from the menus.
  const auto newAction = [this](const char* name) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1StringView(name));
    actions_.insert(action->objectName(), action);
    return action;
  };
  for (const ActionEntry& entry : kActions) {
    QAction* action = newAction(entry.name);
    // Takes the platform's whole list of bindings for the key, which may hold several or none.
    if (entry.standardKey != kNoKey) action->setShortcuts(entry.standardKey);
    // Replaces any shortcuts set just above, so an entry with both kinds would keep only this one.
    if (entry.key) action->setShortcut(QKeySequence(QLatin1StringView(entry.key)));
    // "new" becomes ":/icons/new.png", a path in the program's Qt resources.
    if (entry.icon) action->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1StringView(entry.icon))));
    if (entry.handler)
      connect(action, &QAction::triggered, this, entry.handler);
    else
      action->setEnabled(false);
  }
  // Two more actions per language: one shows the program in it, the other switches to it. Here the
  // row's flag is the complete icon path, not a bare name as in kActions.
  for (const LanguageRow& row : kLanguageTable) {
    // Copied into the handlers by value, since they run long after this loop has ended.
    const Language language = row.language;
    const LanguageObjectNames& names = ObjectNamesOf(language);
    connect(newAction(names.showProgramAction), &QAction::triggered, this, [this, language] { showProgramIn(language); });
    QAction* use = newAction(names.useAction);
    use->setIcon(QIcon(QLatin1StringView(row.flag)));
    connect(use, &QAction::triggered, this, [this, language] { useLanguage(language); });
  }
}

void MainWindow::CreateMenus() {
  // A std::function because the lambda calls itself for submenus, which one declared with auto
  // could not do by name.
  const std::function<void(QMenu*, const MenuEntry&)> fill = [&](QMenu* menu, const MenuEntry& entry) {
    for (const char* item : entry.items) {
      if (!item) break;
      // Compared as text, since equal literals need not share an address. The markers are tested
      // first; whatever remains is taken as an action's name.
      if (QLatin1StringView(item) == QLatin1StringView(kSeparator)) {
        menu->addSeparator();
      } else if (QLatin1StringView(item) == QLatin1StringView(kLanguageItems)) {
        for (const Language language : kLanguages)
          menu->addAction(actions_.value(QLatin1StringView(ObjectNamesOf(language).useAction)));
      } else if (QLatin1StringView(item) == QLatin1StringView(kShowProgramItems)) {
        for (const Language language : kLanguages)
          menu->addAction(actions_.value(QLatin1StringView(ObjectNamesOf(language).showProgramAction)));
      } else if (item[0] == kSubmenu) {
        // item + 1 skips the marker: ">speedMenu" gives "speedMenu", which is both the object name
        // and the key in kMenus.
        QMenu* submenu = menu->addMenu(QString());
        submenu->setObjectName(QLatin1StringView(item + 1));
        fill(submenu, *FindMenuEntry(QLatin1StringView(item + 1)));
      } else {
        // Names absent from kActions, such as "stepAction" and the speeds, must also be in
        // actions_ by now; an unknown name yields null.
        menu->addAction(actions_.value(QLatin1StringView(item)));
      }
    }
  };
  menuBar()->setObjectName(QStringLiteral("mainMenu"));
  for (const char* name : kMenuBar) {
    QMenu* menu = menuBar()->addMenu(QString());
    menu->setObjectName(QLatin1StringView(name));
    fill(menu, *FindMenuEntry(QLatin1StringView(name)));
  }
  // Filled from the same table but kept off the menu bar; the window owns it.
  codeContextMenu_ = new QMenu(this);
  codeContextMenu_->setObjectName(QStringLiteral("codeContextMenu"));
  fill(codeContextMenu_, *FindMenuEntry(QLatin1StringView("codeContextMenu")));
}

// Needs the actions and runControls_ to exist. The returned strip has no parent, so the caller
// must give it one; the layout makes the strip the parent of the bars.
QWidget* MainWindow::CreateToolBars() {
  const auto makeToolBar = [this](const char* name, std::span<const ToolBarEntry> buttons) {
    auto* bar = new QToolBar;
    bar->setObjectName(QLatin1StringView(name));
    bar->setIconSize(kToolIconSize);
    bar->setMovable(false);
    bar->setFixedHeight(kToolBarHeight);
    for (const ToolBarEntry& entry : buttons) {
      if (!entry.button) {
        bar->addSeparator();
        continue;
      }
      // Must not be null: widgetForAction would then return null, and the calls on the button
      // would crash.
      QAction* action = actions_.value(QLatin1StringView(entry.action));
      bar->addAction(action);
      // The tool bar creates the button as the action is added, so it can be named and sized at
      // once.
      QWidget* button = bar->widgetForAction(action);
      button->setObjectName(QLatin1StringView(entry.button));
      button->setFixedSize(kToolBarButtonSize);
    }
    return bar;
  };
  auto* strip = new QWidget;
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QToolBar* toolBar1 = makeToolBar("fileToolBar", kFileToolBar);
  auto* divider = new QWidget;
  divider->setFixedWidth(8);
  // Goes before the first button, so the bar must already be filled: constFirst needs a non-empty
  // list.
  toolBar1->insertWidget(toolBar1->actions().constFirst(), divider);
  toolBar1->setFixedWidth(kMusicToolBarLeft);
  layout->addWidget(toolBar1);
  layout->addWidget(makeToolBar("musicToolBar", kMusicToolBar));
  QToolBar* speedToolBar = makeToolBar("speedToolBar", {});
  speedToolBar->addWidget(runControls_->SpeedBox(speedToolBar));
  layout->addWidget(speedToolBar);
  // Takes up the spare width, pushing the language bar to the right edge.
  layout->addStretch(1);
  // Only read while makeToolBar runs, so a local vector is enough. The buttons share their actions
  // with the language menu.
  std::vector<ToolBarEntry> languageButtons;
  for (const Language language : kLanguages)
    languageButtons.push_back({ObjectNamesOf(language).button, ObjectNamesOf(language).useAction});
  layout->addWidget(makeToolBar("languageToolBar", languageButtons));
  return strip;
}

}  // namespace telvaro
