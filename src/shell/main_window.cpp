/*
 * Builds the main window from tables of actions, menus and buttons, and runs the user's program
 * inside it. Button1Click steps the interpreter on the window's own thread; AddMessage,
 * ProcessPendingEvents and Wait keep messages, drawing and input moving meanwhile. Because events
 * are handled in the middle of a run, running_ guards against a second start and exitAfterRun_
 * postpones closing. File commands go through SaveChanges, which relies on codeSaved_ and
 * currentFileName_. Widgets and actions are made without captions and found again by object name
 * when a language is applied.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <span>

#include "interpreter/interpreter.h"
#include "interpreter/keywords.h"
#include "interpreter/program_file.h"
#include "shell/about_window.h"
#include "shell/color_button.h"
#include "shell/dialogs.h"
#include "shell/drawing_panel.h"
#include "shell/keyboard_layout.h"
#include "shell/printing.h"
#include "shell/program_files.h"
#include "turtle/jpeg_export.h"
#include "turtle/palette.h"
#include "turtle/turtle.h"

// Resources live in the static library and must be registered by name,
// outside any namespace.
static void InitShellResources() { Q_INIT_RESOURCE(icons); }

namespace telvaro {

namespace {

const QString kTitle = QStringLiteral("Telvaro");
const QString kProgramFilter = QStringLiteral("Telvaro file (*.tlv)");
const QString kPictureFilter = QStringLiteral("Jpg file (*.jpg)");

// Repaint and event processing during a run: about the display's rate.
constexpr std::chrono::milliseconds kFramePeriod{16};

constexpr int kToolBarHeight = 40;
constexpr QSize kToolButtonSize{39, 40};
constexpr QSize kToolIconSize{32, 32};
// Also the fixed width of the first tool bar, which is what places the next one here.
constexpr int kToolBar3Left = 432;
constexpr int kLeftPanelWidth = 250;
constexpr int kSplitterWidth = 8;
constexpr int kMessageHeight = 123;
constexpr int kPaletteHeight = 27;
constexpr int kPaletteButtonSize = 25;
constexpr int kPaletteLeft = 4;
constexpr int kPaletteStep = 31;

// One row of kActions; the name is the key by which menus, buttons and captions find the action.
// Context menu rows such as Gerial2 share a handler with Gerial1 but have no shortcut, because Qt
// treats one shortcut on two enabled actions of a window as ambiguous and triggers neither.
struct ActionEntry {
  const char* name;
  void (TForm1::*handler)();  // null: the window is not available yet
  QKeySequence::StandardKey standardKey;
  const char* key;   // used when there is no standard key
  const char* icon;  // null: no picture
};

constexpr auto kNoKey = QKeySequence::UnknownKey;

// Every command of the main window, made once; menus, tool bars and the
// context menu refer to them by name.
const ActionEntry kActions[] = {
    {"Yeniproqram1", &TForm1::Yeniproqram1Click, QKeySequence::New, nullptr, "new"},
    {"A1", &TForm1::A1Click, QKeySequence::Open, nullptr, "open"},
    {"N1", &TForm1::N1Click, QKeySequence::Save, nullptr, "save"},
    {"Saxlakimi1", &TForm1::Saxlakimi1Click, QKeySequence::SaveAs, nullptr, nullptr},
    {"apet1", &TForm1::apet1Click, QKeySequence::Print, nullptr, nullptr},
    {"kilkimisaxla1", &TForm1::kilkimisaxla1Click, kNoKey, nullptr, nullptr},
    {"x1", &TForm1::x1Click, QKeySequence::Quit, nullptr, nullptr},
    {"Gerial1", &TForm1::Gerial1Click, QKeySequence::Undo, nullptr, nullptr},
    {"Kr1", &TForm1::Kr1Click, QKeySequence::Copy, nullptr, "copy"},
    {"Ks1", &TForm1::Ks1Click, QKeySequence::Cut, nullptr, "cut"},
    {"Yapdr1", &TForm1::Yapdr1Click, QKeySequence::Paste, nullptr, "paste"},
    {"Uzaqladr1", &TForm1::Uzaqladr1Click, kNoKey, nullptr, nullptr},
    {"Hamsnse1", &TForm1::Hamsnse1Click, QKeySequence::SelectAll, nullptr, nullptr},
    {"Gerial2", &TForm1::Gerial1Click, kNoKey, nullptr, nullptr},
    {"Kr2", &TForm1::Kr1Click, kNoKey, nullptr, "copy"},
    {"Ks2", &TForm1::Ks1Click, kNoKey, nullptr, "cut"},
    {"Yapdr2", &TForm1::Yapdr1Click, kNoKey, nullptr, "paste"},
    {"Uzaqladr2", &TForm1::Uzaqladr1Click, kNoKey, nullptr, nullptr},
    {"Hamsnse2", &TForm1::Hamsnse1Click, kNoKey, nullptr, nullptr},
    {"Bala1", &TForm1::Button1Click, kNoKey, "F9", "run"},
    {"Dur1", &TForm1::ToolButton10Click, kNoKey, "Esc", "stop"},
    {"Baangstr1", &TForm1::Baangstr1Click, kNoKey, nullptr, nullptr},
    {"Azrbaycan1", &TForm1::Azrbaycan1Click, kNoKey, nullptr, "flag_az"},
    {"Rusca1", &TForm1::Rusca1Click, kNoKey, nullptr, "flag_ru"},
    {"ngilisc1", &TForm1::ngilisc1Click, kNoKey, nullptr, "flag_en"},
    {"Aray1", nullptr, kNoKey, nullptr, nullptr},
    {"Proqramhaqqnda1", &TForm1::Proqramhaqqnda1Click, kNoKey, nullptr, nullptr},
    {"MusicEditor1", nullptr, kNoKey, nullptr, "music"},
};

constexpr const char* kSeparator = "-";
// An item naming another menu of the table, which becomes its submenu.
constexpr char kSubmenu = '>';

// Fayl1 fills all ten places and so has no closing null; the loop in CreateMenus then ends with
// the array. A longer menu needs a larger array.
struct MenuEntry {
  const char* name;
  std::array<const char*, 10> items;  // up to the first null
};

// Dilseimi1 and PopupMenu1 are not in kMenuBar: the first is reached through ">Dilseimi1" in
// Senklr1, the second opens over the code editor.
const MenuEntry kMenus[] = {
    {"Fayl1",
     {"Yeniproqram1", "A1", kSeparator, "N1", "Saxlakimi1", kSeparator, "apet1", "kilkimisaxla1", kSeparator, "x1"}},
    {"Dznlm1", {"Gerial1", kSeparator, "Kr1", "Ks1", "Yapdr1", "Uzaqladr1", kSeparator, "Hamsnse1"}},
    {"aldrma1", {"Bala1", "Dur1", kSeparator, "Baangstr1"}},
    {"Senklr1", {">Dilseimi1"}},
    {"Yardm1", {"Aray1", "Proqramhaqqnda1"}},
    {"Dilseimi1", {"Azrbaycan1", "Rusca1", "ngilisc1"}},
    {"PopupMenu1", {"Gerial2", kSeparator, "Kr2", "Ks2", "Yapdr2", "Uzaqladr2", kSeparator, "Hamsnse2"}},
};

// From left to right. Each name needs a row in kMenus, since CreateMenus uses the lookup's result
// without testing it.
constexpr const char* kMenuBar[] = {"Fayl1", "Dznlm1", "aldrma1", "Senklr1", "Yardm1"};

// The button name is separate from the action name because hints are addressed to the button.
struct ToolButtonEntry {
  const char* button;  // null: a separator
  const char* action;
};

constexpr ToolButtonEntry kToolBar1[] = {
    {"ToolButton1", "Yeniproqram1"}, {"ToolButton2", "A1"},    {"ToolButton3", "N1"},     {nullptr, nullptr},
    {"ToolButton5", "Kr1"},          {"ToolButton6", "Ks1"},   {"ToolButton7", "Yapdr1"}, {nullptr, nullptr},
    {"ToolButton9", "Bala1"},        {"ToolButton10", "Dur1"},
};
constexpr ToolButtonEntry kToolBar3[] = {{"ToolButton15", "MusicEditor1"}};
constexpr ToolButtonEntry kToolBar2[] = {
    {"ToolButton12", "Azrbaycan1"}, {"ToolButton13", "Rusca1"}, {"ToolButton14", "ngilisc1"}};

const MenuEntry* FindMenuEntry(QLatin1StringView name) {
  for (const MenuEntry& entry : kMenus)
    if (name == QLatin1StringView(entry.name)) return &entry;
  return nullptr;
}

// The label starts empty; SetCaption finds it by this name and fills it in.
QLabel* SectionLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1StringView(name));
  QFont font = label->font();
  font.setPixelSize(13);
  font.setBold(true);
  label->setFont(font);
  return label;
}

QPlainTextEdit* TextSection(const char* name, QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setObjectName(QLatin1StringView(name));
  QFont font = edit->font();
  font.setPixelSize(13);
  edit->setFont(font);
  // A scroll bar that is always present keeps the wrapping width from jumping when the text
  // outgrows the view.
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return edit;
}

}  // namespace

TForm1::TForm1(DialogProvider& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), turtle_(std::make_unique<Turtle>()) {
  // The icons used from here on come from these resources, so they are registered first.
  InitShellResources();
  // The interpreter is given the turtle by reference and this window as its host, so the turtle
  // has to exist already.
  interpreter_ = std::make_unique<Interpreter>(*turtle_, static_cast<EngineHost&>(*this));
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kTitle);
  setWindowIcon(QIcon(QStringLiteral(":/icons/telvaro.png")));
  QFont windowFont = font();
  windowFont.setPixelSize(11);
  setFont(windowFont);
  resize(794, 592);

  SwitchKeyboardLayout(0);
  // Menus and tool bars look their actions up in actions_, so the actions are made before both.
  CreateActions();
  CreateMenus();

  auto* splitter1 = new QSplitter(Qt::Horizontal);
  splitter1->setObjectName(QStringLiteral("Splitter1"));
  splitter1->setHandleWidth(kSplitterWidth);
  splitter1->setChildrenCollapsible(false);
  splitter1->addWidget(CreateCodePanel());
  splitter1->addWidget(CreateGraphicsPanel());
  // With factors 0 and 1, extra width from enlarging the window goes to the drawing side.
  splitter1->setStretchFactor(0, 0);
  splitter1->setStretchFactor(1, 1);
  // At the initial width of 794 the drawing side gets 794 - 250 - 8 = 536.
  splitter1->setSizes({kLeftPanelWidth, width() - kLeftPanelWidth - kSplitterWidth});

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateToolBars());
  layout->addWidget(splitter1, 1);
  setCentralWidget(central);

  turtle_->SetScreenDpi(logicalDpiY());
  ColourPaletteButtons();
  // Captions are applied after setCentralWidget, because findChild reaches only widgets already in
  // this window's tree.
  ApplyLanguage(0);
  ResetCanvas();
  richEdit1_->setFocus();
}

TForm1::~TForm1() {
  // The widgets that draw the turtle go before it does; Qt would delete
  // them only after the members.
  delete takeCentralWidget();
}

void TForm1::CreateActions() {
  for (const ActionEntry& entry : kActions) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1StringView(entry.name));
    // A standard key may stand for several key combinations on a platform, hence the plural call;
    // F9 and Esc come from the literal key below.
    if (entry.standardKey != kNoKey) action->setShortcuts(entry.standardKey);
    if (entry.key) action->setShortcut(QKeySequence(QLatin1StringView(entry.key)));
    if (entry.icon) action->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1StringView(entry.icon))));
    // A command without a handler stays in its menu, greyed out.
    if (entry.handler)
      connect(action, &QAction::triggered, this, entry.handler);
    else
      action->setEnabled(false);
    actions_.insert(action->objectName(), action);
  }
}

void TForm1::CreateMenus() {
  // A std::function rather than a plain lambda, so that it can call itself for a submenu.
  const std::function<void(QMenu*, const MenuEntry&)> fill = [&](QMenu* menu, const MenuEntry& entry) {
    for (const char* item : entry.items) {
      if (!item) break;
      if (QLatin1StringView(item) == QLatin1StringView(kSeparator)) {
        menu->addSeparator();
      } else if (item[0] == kSubmenu) {
        // Menu titles are left empty here and set by ApplyLanguage.
        QMenu* submenu = menu->addMenu(QString());
        submenu->setObjectName(QLatin1StringView(item + 1));
        // Skips the leading mark, so ">Dilseimi1" looks up "Dilseimi1".
        fill(submenu, *FindMenuEntry(QLatin1StringView(item + 1)));
      } else {
        // The same QAction serves menu and tool bar, so disabling Bala1 during a run greys both.
        menu->addAction(actions_.value(QLatin1StringView(item)));
      }
    }
  };
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  for (const char* name : kMenuBar) {
    QMenu* menu = menuBar()->addMenu(QString());
    menu->setObjectName(QLatin1StringView(name));
    fill(menu, *FindMenuEntry(QLatin1StringView(name)));
  }
  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
  fill(popupMenu1_, *FindMenuEntry(QLatin1StringView("PopupMenu1")));
}

QWidget* TForm1::CreateToolBars() {
  const auto makeToolBar = [this](const char* name, std::span<const ToolButtonEntry> buttons) {
    auto* bar = new QToolBar;
    bar->setObjectName(QLatin1StringView(name));
    bar->setIconSize(kToolIconSize);
    bar->setMovable(false);
    bar->setFixedHeight(kToolBarHeight);
    for (const ToolButtonEntry& entry : buttons) {
      if (!entry.button) {
        bar->addSeparator();
        continue;
      }
      QAction* action = actions_.value(QLatin1StringView(entry.action));
      bar->addAction(action);
      // The tool bar makes the button itself; it is fetched to receive the name under which
      // SetCaption looks for it.
      QWidget* button = bar->widgetForAction(action);
      button->setObjectName(QLatin1StringView(entry.button));
      button->setFixedSize(kToolButtonSize);
    }
    return bar;
  };
  auto* strip = new QWidget;
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QToolBar* toolBar1 = makeToolBar("ToolBar1", kToolBar1);
  auto* divider = new QWidget;
  divider->setFixedWidth(8);
  // Placed before the first action, this leaves a gap of 8 pixels at the left edge.
  toolBar1->insertWidget(toolBar1->actions().constFirst(), divider);
  toolBar1->setFixedWidth(kToolBar3Left);
  layout->addWidget(toolBar1);
  layout->addWidget(makeToolBar("ToolBar3", kToolBar3));
  // Takes up the spare width and so pushes the language buttons to the right edge.
  layout->addStretch(1);
  layout->addWidget(makeToolBar("ToolBar2", kToolBar2));
  return strip;
}

QWidget* TForm1::CreateCodePanel() {
  auto* panel1 = new QWidget;
  panel1->setObjectName(QStringLiteral("Panel1"));
  auto* layout = new QVBoxLayout(panel1);
  layout->setContentsMargins(4, 2, 0, 4);
  layout->setSpacing(2);
  layout->addWidget(SectionLabel("CodeAreaLbl", panel1));
  richEdit1_ = TextSection("RichEdit1", panel1);
  // Replaces the editor's built-in menu with popupMenu1_. The position arrives in viewport
  // coordinates, so it is the viewport that maps it to the screen.
  richEdit1_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(richEdit1_, &QWidget::customContextMenuRequested, this,
          [this](QPoint pos) { popupMenu1_->exec(richEdit1_->viewport()->mapToGlobal(pos)); });
  // Loading a file with setPlainText fires this too, which is why A1Click sets codeSaved_ after
  // the text.
  connect(richEdit1_, &QPlainTextEdit::textChanged, this, &TForm1::RichEdit1Change);
  layout->addWidget(richEdit1_, 1);
  layout->addWidget(SectionLabel("MessageAreaLbl", panel1));
  richEdit2_ = TextSection("RichEdit2", panel1);
  richEdit2_->setReadOnly(true);
  richEdit2_->setFixedHeight(kMessageHeight);
  QPalette red = richEdit2_->palette();
  red.setColor(QPalette::Text, Qt::red);
  richEdit2_->setPalette(red);
  layout->addWidget(richEdit2_);
  return panel1;
}

QWidget* TForm1::CreateGraphicsPanel() {
  auto* panel2 = new QWidget;
  panel2->setObjectName(QStringLiteral("Panel2"));
  auto* layout = new QVBoxLayout(panel2);
  layout->setContentsMargins(0, 2, 4, 4);
  layout->setSpacing(2);

  auto* header = new QHBoxLayout;
  header->addWidget(SectionLabel("GraphicsAreaLbl", panel2));
  header->addStretch(1);
  QFont coordFont = font();
  coordFont.setPointSize(10);
  coordXLbl_ = new QLabel(QStringLiteral("X: 0"), panel2);
  coordXLbl_->setObjectName(QStringLiteral("CoordXLbl"));
  coordYLbl_ = new QLabel(QStringLiteral("Y: 0"), panel2);
  coordYLbl_->setObjectName(QStringLiteral("CoordYLbl"));
  for (QLabel* label : {coordXLbl_, coordYLbl_}) {
    label->setFont(coordFont);
    // Room for five digits, so the labels do not shift as the coordinates change length.
    label->setMinimumWidth(QFontMetrics(coordFont).horizontalAdvance(QStringLiteral("X: 00000")));
    header->addWidget(label);
  }
  layout->addLayout(header);

  // The panel draws from the turtle it is given here, which is why the destructor removes the
  // widgets first.
  panel3_ = new DrawingPanel(*turtle_, panel2);
  panel3_->setObjectName(QStringLiteral("Panel3"));
  connect(panel3_, &DrawingPanel::Resized, this, &TForm1::Panel3Resize);
  connect(panel3_, &DrawingPanel::MouseOverCanvas, this, &TForm1::Image1MouseMove);
  layout->addWidget(panel3_, 1);
  layout->addWidget(CreatePalettePanel());
  return panel2;
}

QWidget* TForm1::CreatePalettePanel() {
  auto* panel4 = new QWidget;
  panel4->setObjectName(QStringLiteral("Panel4"));
  panel4->setFixedHeight(kPaletteHeight);
  QFont captionFont = font();
  captionFont.setPixelSize(11);
  captionFont.setBold(true);
  for (int i = 0; i < kPaletteButtons; ++i) {
    auto* button = new TColorButton(QString::number(i), panel4);
    button->setObjectName(QStringLiteral("ColorButton%1").arg(i));
    button->setFont(captionFont);
    // Button 3 starts at 4 + 31 * 3 = 97; a width of 25 in steps of 31 leaves 6 pixels between
    // buttons.
    button->setGeometry(kPaletteLeft + kPaletteStep * i, 0, kPaletteButtonSize, kPaletteButtonSize);
    // The index is captured by value, so each button keeps its own number after the loop.
    connect(button, &QPushButton::clicked, this, [this, i] { InsertPenColorCommand(i); });
    colorButtons_[i] = button;
  }
  return panel4;
}

void TForm1::ColourPaletteButtons() {
  for (int i = 0; i < kPaletteButtons; ++i) {
    const QColor colour(Palette()[std::size_t(i)]);
    colorButtons_[i]->SetBackColor(colour);
    // The same colour under the mouse, so a button goes on showing the pen colour it stands for.
    colorButtons_[i]->SetHoverColor(colour);
  }
}

// ---------------------------------------------------------------- languages

void TForm1::SetCaption(const char* control, CaptionTarget target, const QString& text) {
  // A name that matches no widget or action of the wanted kind is passed over silently.
  const QString name = QLatin1StringView(control);
  switch (target) {
    case CaptionTarget::MenuTitle:
      if (auto* menu = findChild<QMenu*>(name)) menu->setTitle(text);
      break;
    case CaptionTarget::ActionText:
      if (QAction* action = actions_.value(name)) action->setText(text);
      break;
    case CaptionTarget::Hint:
      // The hint goes to the action because a tool button copies its tool tip from its default
      // action whenever that action changes.
      if (auto* button = findChild<QToolButton*>(name)) button->defaultAction()->setToolTip(text);
      break;
    case CaptionTarget::Label:
      if (auto* label = findChild<QLabel*>(name)) label->setText(text);
      break;
  }
}

void TForm1::UpdateTurtleCaption() {
  // The caption tells what the next click will do, so a visible turtle gets the hiding text.
  const Trilingual& caption = turtle_->Visible() ? HideTurtleCaption() : ShowTurtleCaption();
  if (language_ >= 0 && language_ < kLanguageCount)
    actions_.value(QStringLiteral("Baangstr1"))->setText(caption.In(language_));
}

void TForm1::ApplyLanguage(int index) {
  language_ = index;
  if (index < 0 || index >= kLanguageCount) return;
  for (const CaptionRow& row : MainWindowCaptions())
    for (const char* control : row.controls)
      if (control) SetCaption(control, row.target, row.text.In(index));
  // Handled apart from the table, since this caption depends on the turtle's state as well as the
  // language.
  UpdateTurtleCaption();
  emit LanguageChanged(index);
}

void TForm1::SwitchLanguage(int index) {
  ApplyLanguage(index);
  SwitchKeyboardLayout(index);
}

// The indices follow the flags on the buttons: 0 for flag_az, 1 for flag_ru, 2 for flag_en.
void TForm1::Azrbaycan1Click() { SwitchLanguage(0); }
void TForm1::Rusca1Click() { SwitchLanguage(1); }
void TForm1::ngilisc1Click() { SwitchLanguage(2); }

// ------------------------------------------------------------------- files

QString TForm1::CodeText() const {
  // The raw text keeps no-break spaces; both kinds of separator are line
  // breaks of the code section.
  QString text = richEdit1_->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// Called for every unblocked change of the text, including those made by the program itself.
void TForm1::RichEdit1Change() { codeSaved_ = false; }

void TForm1::SetTitle(const QString& path) {
  setWindowTitle(path.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + path);
}

void TForm1::EmptyCodeAndMessages() {
  {
    // Emptying is no edit of the program.
    const QSignalBlocker blocker(richEdit1_);
    // With signals blocked RichEdit1Change does not run, so codeSaved_ keeps its value.
    richEdit1_->clear();
  }
  richEdit2_->clear();
}

void TForm1::ResetCanvas() {
  turtle_->ResetCanvas();
  panel3_->ShowAll();
}

QString TForm1::AskSavePath() {
  const QString path = dialogs_.GetSaveFileName(this, {kProgramFilter, QStringLiteral("tlv"), lastSaveName_});
  // A chosen path becomes the suggestion of the next save dialog; a cancelled dialog returns an
  // empty path and keeps the old suggestion.
  if (!path.isEmpty()) lastSaveName_ = path;
  return path;
}

bool TForm1::WriteProgram(const QString& path) {
  QString error;
  // Name, title and saved mark change only after a successful write, so a failure leaves the
  // program unsaved under its former name.
  if (!WriteProgramFile(path, CodeText(), &error)) {
    dialogs_.Error(this, CannotWriteFileError().In(language_).arg(path, error));
    return false;
  }
  currentFileName_ = path;
  codeSaved_ = true;
  SetTitle(path);
  return true;
}

// Settles unsaved text before an action that would lose it. With ask false it saves without a
// question. Proceed means that codeSaved_ is true, Cancelled that no path was chosen, and Failed
// that writing did not succeed and was reported.
SaveOutcome TForm1::SaveChanges(bool ask) {
  if (codeSaved_) return SaveOutcome::Proceed;
  bool yes = true;
  if (ask) {
    // Ok and Cancel are shown with the Yes and No captions, so Ok is the answer that saves.
    yes = dialogs_.Ask(this, SaveQuestion().In(language_), DialogKind::Confirmation,
                       QMessageBox::Ok | QMessageBox::Cancel,
                       {YesCaption().In(language_), NoCaption().In(language_)}) == QMessageBox::Ok;
  }
  if (yes) {
    // A program that already has a file is written there without a dialog.
    const QString path = currentFileName_.isEmpty() ? AskSavePath() : currentFileName_;
    if (path.isEmpty()) return SaveOutcome::Cancelled;
    return WriteProgram(path) ? SaveOutcome::Proceed : SaveOutcome::Failed;
  }
  // Declined: the unsaved text is dropped at once, and the empty program
  // left behind holds nothing to lose.
  EmptyCodeAndMessages();
  ResetCanvas();
  // Keeps a following call from asking about text that is already gone.
  codeSaved_ = true;
  // Lets the emptied window repaint before the caller goes on, perhaps to another dialog.
  QCoreApplication::processEvents();
  return SaveOutcome::Proceed;
}

void TForm1::Yeniproqram1Click() {
  // Past this point codeSaved_ is true, and emptying with signals blocked leaves it so: the new
  // program starts out as saved.
  if (SaveChanges(true) != SaveOutcome::Proceed) return;
  currentFileName_.clear();
  EmptyCodeAndMessages();
  ResetCanvas();
  SetTitle(QString());
}

void TForm1::A1Click() {
  if (SaveChanges(true) != SaveOutcome::Proceed) return;
  const QString path = dialogs_.GetOpenFileName(this, {kProgramFilter, QStringLiteral("tlv"), QString()});
  if (path.isEmpty()) return;
  QString text;
  QString error;
  // Read before anything changes, so a file that cannot be read leaves the
  // canvas, the program and its name as they were.
  if (!ReadProgramFile(path, &text, &error)) {
    dialogs_.Error(this, CannotReadFileError().In(language_).arg(path, error));
    return;
  }
  ResetCanvas();
  currentFileName_ = path;
  richEdit1_->setPlainText(text);
  SetTitle(path);
  // Must follow setPlainText, whose change signal has just marked the text as unsaved.
  codeSaved_ = true;
}

// Does nothing when there are no unsaved changes.
void TForm1::N1Click() { SaveChanges(false); }

void TForm1::Saxlakimi1Click() {
  // Unlike N1Click this writes even a program without changes, and the chosen path becomes its
  // current file.
  const QString path = AskSavePath();
  if (!path.isEmpty()) WriteProgram(path);
}

// Goes through closeEvent, so the menu command asks the same questions as the close box.
void TForm1::x1Click() { close(); }

// ----------------------------------------------------------------- editing

void TForm1::Gerial1Click() { richEdit1_->undo(); }
void TForm1::Kr1Click() { richEdit1_->copy(); }
void TForm1::Ks1Click() { richEdit1_->cut(); }
void TForm1::Yapdr1Click() { richEdit1_->paste(); }
void TForm1::Hamsnse1Click() { richEdit1_->selectAll(); }

void TForm1::Uzaqladr1Click() {
  QTextCursor cursor = richEdit1_->textCursor();
  // Leaves the clipboard alone, and without a selection changes nothing.
  cursor.removeSelectedText();
}

void TForm1::InsertPenColorCommand(int index) {
  const QString keyword = CommandSpelling(kPenColor, language_);
  // Index 5 gives the keyword, a space, "5" and another space, which keeps it apart from the code
  // that follows. Without a keyword nothing is inserted.
  const QString piece =
      keyword.isEmpty() ? QString() : keyword + QLatin1Char(' ') + QString::number(index) + QLatin1Char(' ');
  QTextCursor cursor(richEdit1_->document());
  // A cursor of its own placed at the selection's start inserts before the selected text instead
  // of replacing it.
  cursor.setPosition(richEdit1_->textCursor().selectionStart());
  cursor.insertText(piece);
  // The caret goes to the beginning, as after the whole text was replaced.
  richEdit1_->moveCursor(QTextCursor::Start);
  richEdit1_->setFocus();
}

// --------------------------------------------------------------------- run

void TForm1::Button1Click() {
  // Events are processed during a run, so this slot can be called again before the first call has
  // returned.
  if (running_) return;
  QAction* run = actions_.value(QStringLiteral("Bala1"));
  run->setEnabled(false);
  richEdit2_->clear();
  running_ = true;
  // The run gets lines split from a copy of the text, taken once at the start.
  interpreter_->Start(SplitProgramLines(CodeText()));
  // Exists just for the stepping loop; ProcessPendingEvents returns at once when there is no
  // ticker.
  frameTicker_ = std::make_unique<FrameTicker>(kFramePeriod);
  while (interpreter_->Step()) {
  }
  frameTicker_.reset();
  // Messages and drawing since the last due frame are still waiting and would otherwise not
  // appear.
  ShowRunChanges();
  running_ = false;
  run->setEnabled(true);
  emit RunFinished();
  // Comes last, after running_ is cleared, because it closes the window.
  if (exitAfterRun_) FinishExit();
}

void TForm1::ToolButton10Click() {
  interpreter_->Stop();
  // Set while Wait is blocking; without this the program would sleep out its full delay before
  // noticing the stop.
  if (waitLoop_) waitLoop_->quit();
}

void TForm1::AddMessage(const QString& line) {
  // During a run the lines are shown a frame at a time: appending to the
  // message section costs far more than most statements do.
  if (running_)
    pendingMessages_.append(line);
  else
    richEdit2_->appendPlainText(line);
}

void TForm1::ShowRunChanges() {
  if (!pendingMessages_.isEmpty()) {
    // Joined into a single append: "a" and "b" go in together as "a\nb" and still appear as two
    // lines.
    richEdit2_->appendPlainText(pendingMessages_.join(QLatin1Char('\n')));
    pendingMessages_.clear();
  }
  panel3_->ShowChanges();
}

void TForm1::ProcessPendingEvents() {
  // Calls between two frames end here, so statements that take far less than 16 ms do not each pay
  // for a repaint.
  if (!frameTicker_ || !frameTicker_->TakeDue()) return;
  ShowRunChanges();
  // Clicks, typing and close requests are handled here, so Stop can act and the window's state can
  // change before this returns.
  QCoreApplication::processEvents();
}

void TForm1::Wait(int milliseconds) {
  // Comes before the test below, so even a wait of 0 ms brings the drawing up to date.
  ShowRunChanges();
  if (milliseconds <= 0 || interpreter_->Halted()) return;
  // The window keeps repainting while the program waits, and Stop ends the
  // wait at once.
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(milliseconds);
  waitLoop_ = &loop;
  loop.exec();
  // The loop lives on this stack frame, so the pointer must not outlast it.
  waitLoop_ = nullptr;
}

// ------------------------------------------------------------------ turtle

void TForm1::Baangstr1Click() {
  turtle_->SetVisible(!turtle_->Visible());
  UpdateTurtleCaption();
  panel3_->ShowChanges();
}

void TForm1::Panel3Resize(QSize size) {
  // Every size is passed on, also those that no longer reset the canvas.
  turtle_->SetPanelSize(size);
  // Only the first sizes, while the window is being laid out, centre the
  // turtle; later the drawing stays where it is.
  if (resizeCount_ < 2) {
    ++resizeCount_;
    ResetCanvas();
  }
}

void TForm1::Image1MouseMove(QPoint point) {
  // While a program runs the labels keep their last values.
  if (!interpreter_->Halted()) return;
  coordXLbl_->setText(QStringLiteral("X: %1").arg(point.x()));
  coordYLbl_->setText(QStringLiteral("Y: %1").arg(point.y()));
}

// ---------------------------------------------------- picture and printing

void TForm1::kilkimisaxla1Click() {
  // The suggested name is fixed, and neither lastSaveName_ nor the program's current file is
  // touched.
  const QString path =
      dialogs_.GetSaveFileName(this, {kPictureFilter, QStringLiteral("jpg"), QStringLiteral("Telvaro1")});
  if (path.isEmpty()) return;
  QString error;
  // Saves the visible part, whereas apet1Click prints the whole canvas.
  if (!SaveJpeg(turtle_->VisiblePart(), path, &error))
    dialogs_.Error(this, CannotWriteFileError().In(language_).arg(path, error));
}

void TForm1::apet1Click() {
  const std::unique_ptr<QPrinter> printer = dialogs_.DefaultPrinter();
  if (!printer) {
    dialogs_.Error(this, NoPrinterError().In(language_));
    return;
  }
  if (!PrintDrawing(*printer, turtle_->Canvas(), logicalDpiX())) dialogs_.Error(this, PrintFailedError().In(language_));
}

// -------------------------------------------------------------- help, exit

void TForm1::Proqramhaqqnda1Click() {
  if (!form2_) return;
  form2_->ShowAbout();
  // Without a window manager nothing else gives the keyboard back.
  activateWindow();
}

// Returns whether the window may close. A failed write keeps it open without the exit question;
// cancelling the save dialog does not, and the question still follows.
bool TForm1::FormClose() {
  const SaveOutcome saved = SaveChanges(true);
  if (saved == SaveOutcome::Failed) return false;
  // The program is now either written or dropped, so its file name is forgotten even if the user
  // then decides to stay.
  if (saved == SaveOutcome::Proceed) currentFileName_.clear();
  return dialogs_.Ask(this, ExitQuestion().In(language_), DialogKind::Confirmation,
                      QMessageBox::Ok | QMessageBox::Cancel,
                      {YesCaption().In(language_), NoCaption().In(language_)}) == QMessageBox::Ok;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The questions were answered in an earlier close, so the one made by FinishExit passes straight
  // through.
  if (exiting_) {
    event->accept();
    return;
  }
  if (!FormClose()) {
    event->ignore();
    return;
  }
  if (running_) {
    // The run goes on to its end (or Stop); the window closes after it.
    exitAfterRun_ = true;
    // Closing now would pull the window from under Button1Click, which is still stepping further
    // up the call stack.
    event->ignore();
    return;
  }
  exiting_ = true;
  event->accept();
}

void TForm1::FinishExit() {
  // Set before close(), so that closeEvent accepts without asking again.
  exiting_ = true;
  close();
}

}  // namespace telvaro
