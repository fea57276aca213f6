/*
 * Builds the main window and joins the code section, the interpreter, the turtle and the drawing
 * panel into one working whole. A run takes its text from the document, hands it split into lines
 * to the interpreter and is then driven by the run controller, whose signals bring marks,
 * messages, the drawing and the watched values back to the widgets. What the window accepts at a
 * given moment follows from the controller's phase and the pending close request together, so
 * closing during a run takes two passes through closeEvent() with FinishRun() between them. A
 * separate start-up stage lets size changes reset the canvas until the layout has settled or a
 * first run begins. Menu entries, labels and buttons are found by object name, so those names tie
 * the widgets to the caption table.
 */
#include "shell/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "interpreter/interpreter.h"
#include "interpreter/keywords.h"
#include "interpreter/program_file.h"
#include "report/class_report.h"
#include "shell/help_window/about_window.h"
#include "shell/code_section/code_edit.h"
#include "shell/code_section/code_marks.h"
#include "shell/common/color_button.h"
#include "shell/common/dialogs.h"
#include "shell/drawing_panel/drawing_panel.h"
#include "shell/drawing_panel/history_bar.h"
#include "shell/help_window/help_window.h"
#include "shell/common/keyboard_layout.h"
#include "shell/drawing_panel/printing.h"
#include "shell/code_section/program_translation.h"
#include "shell/main_window/program_document.h"
#include "shell/runs/run_controller.h"
#include "shell/runs/run_controls.h"
#include "shell/runs/watch_panel.h"
#include "turtle/drawing_replay.h"
#include "turtle/jpeg_export.h"
#include "turtle/palette.h"
#include "turtle/png_export.h"
#include "turtle/svg_export.h"
#include "turtle/turtle.h"

// Resources live in the static library and must be registered by name,
// outside any namespace.
static void InitShellResources() { Q_INIT_RESOURCE(icons); }

namespace telvaro {

namespace {

// Also the fallback in savePicture(): a returned filter that equals neither translated filter text
// counts as this one.
const QString kPictureFilter = QStringLiteral("Jpg file (*.jpg)");

// The main window's client area below the menu bar, as designed.
constexpr QSize kDesignClientSize{794, 592};
// How long after being shown, and after each size change of that time, the
// window may still be laid out by the platform or the window manager.
constexpr std::chrono::milliseconds kStartUpLayoutTime{500};

// At the design width the graphics side starts with 794 - 250 - 8 = 536 pixels.
constexpr int kLeftPanelWidth = 250;
constexpr int kSplitterWidth = 8;
constexpr int kMessageHeight = 123;
constexpr int kPaletteHeight = 27;
constexpr int kPaletteButtonSize = 25;
// Button i starts at 4 + 31 * i, which leaves 6 pixels between buttons 25 wide; button 15 covers
// 469 to 493.
constexpr int kPaletteLeft = 4;
constexpr int kPaletteStep = 31;

// Relative luminance of a colour (sRGB, as contrast guidelines define it).
double Luminance(const QColor& colour) {
  // Undoes the sRGB transfer curve for one channel in 0..1, since the weights below hold for
  // linear light. Near black the curve is a straight line, elsewhere a power.
  const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// White or black, whichever contrasts more with `face`.
QColor CaptionColourOn(const QColor& face) {
  // Contrast is (lighter + 0.05) / (darker + 0.05), with 1 for white and 0 for black. Pure red has
  // l = 0.2126: white gives 1.05 / 0.2626, about 4.0, and black 0.2626 / 0.05, about 5.3, so the
  // caption is black. The choice turns at l of about 0.18, not at 0.5.
  const double l = Luminance(face);
  return (1.05 / (l + 0.05) > (l + 0.05) / 0.05) ? QColor(Qt::white) : QColor(Qt::black);
}

// The label stays without text here: its object name is the key by which SetCaption() finds it
// once a language is applied.
QLabel* SectionLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1StringView(name));
  QFont font = label->font();
  font.setPixelSize(13);
  font.setBold(true);
  label->setFont(font);
  return label;
}

// A face that draws ə, ğ, ı, İ, ş and Cyrillic in the same design as the
// Latin letters, at a size a child reads at a lab's usual resolution.
template <class Edit = QPlainTextEdit>
Edit* TextSection(const char* name, QWidget* parent, const char* family, qreal pointSize) {
  auto* edit = new Edit(parent);
  edit->setObjectName(QLatin1StringView(name));
  QFont font{QString::fromLatin1(family)};
  font.setPointSizeF(pointSize);
  edit->setFont(font);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return edit;
}

}  // namespace

// The order of the steps matters. The panels create the edits and the drawing panel that the
// document and the run controller take by reference. The run connections must stand before the
// first ApplyRunState(), which asks the controller for its phase. ApplyLanguage() comes near the
// end because it looks widgets up below the window and emits LanguageChanged, which the objects
// connected by then need for their first captions.
MainWindow::MainWindow(DialogProvider& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), turtle_(std::make_unique<Turtle>()) {
  // Must come before the window icon is loaded from ":/icons".
  InitShellResources();
  interpreter_ = std::make_unique<Interpreter>(*turtle_, engineHost_);
  replay_ = std::make_unique<DrawingReplay>(turtle_->Record());
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(ProgramDocument::TitleFor(QString()));
  setWindowIcon(QIcon(QStringLiteral(":/icons/telvaro.png")));
  QFont windowFont = font();
  windowFont.setPixelSize(11);
  setFont(windowFont);
  resize(kDesignClientSize);

  // The keyboard state is the whole desktop's: Telvaro's layout is in force
  // only while one of its windows has the focus.
  layoutBackend_ = MakeDesktopLayoutBackend();
  keyboardLayout_ = std::make_unique<KeyboardLayoutSwitcher>(*layoutBackend_);
  keyboardLayout_->SetLanguage(Language::Azerbaijani);
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { keyboardLayout_->SetActive(state == Qt::ApplicationActive); });
  // The signal above reports changes of state, so the state at this moment has to be applied by
  // hand.
  keyboardLayout_->SetActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
  CreateActions();
  CreateRunControls();
  CreateMenus();

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->setHandleWidth(kSplitterWidth);
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(CreateCodePanel());
  splitter->addWidget(CreateGraphicsPanel());
  // Width gained or lost by the window goes to the graphics side; the code side keeps its width
  // until the handle is dragged.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({kLeftPanelWidth, width() - kLeftPanelWidth - kSplitterWidth});

  document_ = std::make_unique<ProgramDocument>(*codeEdit_, dialogs_, *this);
  connect(document_.get(), &ProgramDocument::TitleChanged, this, &QWidget::setWindowTitle);
  // An emptied program also loses its messages; a program being loaded, connected below, resets
  // the canvas alone.
  connect(document_.get(), &ProgramDocument::Emptied, this, [this] {
    messageView_->clear();
    ResetCanvas();
  });
  connect(document_.get(), &ProgramDocument::Loading, this, &MainWindow::ResetCanvas);
  connect(this, &MainWindow::LanguageChanged, document_.get(), &ProgramDocument::SetLanguage);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateToolBars());
  layout->addWidget(splitter, 1);
  setCentralWidget(central);
  ConnectRunControls();
  ApplyRunState();

  // It isn't started here: showEvent() starts it, and drawingPanelResized() starts it again while
  // it runs.
  startUpLayoutTimer_.setSingleShot(true);
  startUpLayoutTimer_.setInterval(kStartUpLayoutTime);
  connect(&startUpLayoutTimer_, &QTimer::timeout, this, &MainWindow::FinishStartUpLayout);

  turtle_->SetScreenDpi(logicalDpiY());
  ColourPaletteButtons();
  // ApplyLanguage() leaves the keyboard layout alone, which is why the layout was given its
  // language separately above.
  ApplyLanguage(Language::Azerbaijani);
  ResetCanvas();
  codeEdit_->setFocus();
}

// takeCentralWidget() hands the widget's ownership to the caller, so the delete is needed, and it
// takes the code section, the messages and the drawing panel along while turtle_ and the other
// members still exist.
MainWindow::~MainWindow() {
  // The widgets that draw the turtle go before it does; Qt would delete
  // them only after the members.
  delete takeCentralWidget();
}

// The panel is returned without a parent; the splitter that it is added to becomes its owner. The
// same holds for the graphics panel.
QWidget* MainWindow::CreateCodePanel() {
  auto* codePanel = new QWidget;
  codePanel->setObjectName(QStringLiteral("codePanel"));
  auto* layout = new QVBoxLayout(codePanel);
  layout->setContentsMargins(4, 2, 0, 4);
  layout->setSpacing(2);
  layout->addWidget(SectionLabel("codeLabel", codePanel));
  // Monospaced: i and ı, l and 1, O and 0 stay apart, and brackets line up.
  codeEdit_ = TextSection<CodeEdit>("codeEdit", codePanel, "DejaVu Sans Mono", 12);
  codeEdit_->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scrolling text edit Qt gives this position in the viewport's coordinates, so the
  // viewport, not the edit itself, has to map it to the screen.
  connect(codeEdit_, &QWidget::customContextMenuRequested, this,
          [this](QPoint pos) { codeContextMenu_->exec(codeEdit_->viewport()->mapToGlobal(pos)); });
  // With Qt::WidgetShortcut the key works only while the code section itself has the focus.
  new QShortcut(QKeySequence(Qt::Key_F1), codeEdit_, this, &MainWindow::showCommandHelp, Qt::WidgetShortcut);
  layout->addWidget(codeEdit_, 1);
  layout->addWidget(SectionLabel("messageLabel", codePanel));
  messageView_ = TextSection("messageView", codePanel, "DejaVu Sans", 11);
  messageView_->setReadOnly(true);
  messageView_->setFixedHeight(kMessageHeight);
  // Starts from the view's own palette, so that nothing but the text colour changes.
  QPalette red = messageView_->palette();
  red.setColor(QPalette::Text, Qt::red);
  messageView_->setPalette(red);
  layout->addWidget(messageView_);
  return codePanel;
}

QWidget* MainWindow::CreateGraphicsPanel() {
  auto* graphicsPanel = new QWidget;
  graphicsPanel->setObjectName(QStringLiteral("graphicsPanel"));
  auto* layout = new QVBoxLayout(graphicsPanel);
  layout->setContentsMargins(0, 2, 4, 4);
  layout->setSpacing(2);

  auto* header = new QHBoxLayout;
  header->addWidget(SectionLabel("graphicsLabel", graphicsPanel));
  header->addStretch(1);
  QFont coordFont = font();
  coordFont.setPointSize(10);
  coordXLabel_ = new QLabel(QStringLiteral("X: 0"), graphicsPanel);
  coordXLabel_->setObjectName(QStringLiteral("coordXLabel"));
  coordYLabel_ = new QLabel(QStringLiteral("Y: 0"), graphicsPanel);
  coordYLabel_->setObjectName(QStringLiteral("coordYLabel"));
  for (QLabel* label : {coordXLabel_, coordYLabel_}) {
    label->setFont(coordFont);
    // Room for five digits keeps the header from shifting as the mouse moves and the numbers grow
    // and shrink.
    label->setMinimumWidth(QFontMetrics(coordFont).horizontalAdvance(QStringLiteral("X: 00000")));
    header->addWidget(label);
  }
  layout->addLayout(header);

  drawingPanel_ = new DrawingPanel(*turtle_, graphicsPanel);
  drawingPanel_->setObjectName(QStringLiteral("drawingPanel"));
  connect(drawingPanel_, &DrawingPanel::Resized, this, &MainWindow::drawingPanelResized);
  connect(drawingPanel_, &DrawingPanel::MouseOverCanvas, this, &MainWindow::showCanvasCoordinates);
  connect(drawingPanel_, &DrawingPanel::CanvasClicked, this, &MainWindow::canvasClicked);
  connect(drawingPanel_->History(), &HistoryBar::StatementChosen, this, &MainWindow::ShowHistoryAt);
  drawingPanel_->SetCanvasTip([this](QPoint point) { return CanvasTip(point); });
  layout->addWidget(drawingPanel_, 1);
  layout->addWidget(CreatePalettePanel());
  return graphicsPanel;
}

// The buttons have fixed places and no layout, so the bar doesn't spread them when the window
// widens. They have no colours yet: ColourPaletteButtons() sets those once the buttons exist.
QWidget* MainWindow::CreatePalettePanel() {
  auto* paletteBar = new QWidget;
  paletteBar->setObjectName(QStringLiteral("paletteBar"));
  paletteBar->setFixedHeight(kPaletteHeight);
  QFont captionFont = font();
  captionFont.setPixelSize(11);
  captionFont.setBold(true);
  for (int i = 0; i < kPaletteButtons; ++i) {
    auto* button = new ColorButton(QString::number(i), paletteBar);
    button->setObjectName(QStringLiteral("colorButton%1").arg(i));
    button->setFont(captionFont);
    button->setGeometry(kPaletteLeft + kPaletteStep * i, 0, kPaletteButtonSize, kPaletteButtonSize);
    // i is captured by value, so each button keeps its own number after the loop has ended.
    connect(button, &QPushButton::clicked, this, [this, i] { InsertPenColorCommand(i); });
    colorButtons_[i] = button;
  }
  return paletteBar;
}

void MainWindow::ColourPaletteButtons() {
  for (int i = 0; i < kPaletteButtons; ++i) {
    const QColor colour(Palette()[std::size_t(i)]);
    colorButtons_[i]->SetBackColor(colour);
    // The hover colour equals the face, so a button goes on showing its true pen colour under the
    // mouse.
    colorButtons_[i]->SetHoverColor(colour);
    colorButtons_[i]->SetForeColor(CaptionColourOn(colour));
  }
}

// ---------------------------------------------------------------- languages

void MainWindow::SetCaption(const char* control, CaptionTarget target, const QString& text) {
  // A name that matches no widget or action of the target's kind is passed over without a message,
  // so a misspelt name in the caption table shows up only as a caption that stays unchanged.
  const QString name = QLatin1StringView(control);
  switch (target) {
    case CaptionTarget::MenuTitle:
      if (auto* menu = findChild<QMenu*>(name)) menu->setTitle(text);
      break;
    case CaptionTarget::ActionText:
      if (QAction* action = actions_.value(name)) action->setText(text);
      break;
    case CaptionTarget::Hint:
      // The tip goes to the button's default action, so the button must have one, and whatever
      // else shows that action gets the same tip.
      if (auto* button = findChild<QToolButton*>(name)) button->defaultAction()->setToolTip(text);
      break;
    case CaptionTarget::Label:
      if (auto* label = findChild<QLabel*>(name)) label->setText(text);
      break;
  }
}

// The caption names what the next click does, not the present state. It depends on both the
// visibility and the language, so a change of either has to call this.
void MainWindow::UpdateTurtleCaption() {
  const Translated& caption = turtle_->Visible() ? HideTurtleCaption() : ShowTurtleCaption();
  actions_.value(QStringLiteral("turtleAction"))->setText(caption.In(language_));
}

void MainWindow::ApplyLanguage(Language language) {
  // Set first, because UpdateTurtleCaption() below reads it. The signal goes out last, when the
  // window's own captions are already in the new language.
  language_ = language;
  engineHost_.SetLanguage(language);
  qtTranslations_.Use(language);
  for (const CaptionRow& row : MainWindowCaptions())
    for (const char* control : row.controls)
      if (control) SetCaption(control, row.target, row.text.In(language));
  // Screen readers name the two text sections after their captions.
  codeEdit_->setAccessibleName(findChild<QLabel*>(QStringLiteral("codeLabel"))->text());
  messageView_->setAccessibleName(findChild<QLabel*>(QStringLiteral("messageLabel"))->text());
  UpdateTurtleCaption();
  emit LanguageChanged(language);
}

// The choice made by the user: unlike ApplyLanguage() alone, it switches the keyboard layout too.
void MainWindow::useLanguage(Language language) {
  ApplyLanguage(language);
  keyboardLayout_->SetLanguage(language);
}

// ------------------------------------------------------------------- files

void MainWindow::ResetCanvas() {
  // The panel is told to show everything last, after the history, the turtle and the replay have
  // been reset. The replay reads the turtle's record, so it restarts after the turtle's reset and
  // not before it.
  ForgetHistory();
  turtle_->ResetCanvas();
  replay_->Restart();
  drawingPanel_->ShowAll();
}

void MainWindow::newProgram() { document_->New(); }
void MainWindow::openProgram() { document_->Open(); }
void MainWindow::saveProgram() { document_->Save(); }
void MainWindow::saveProgramAs() { document_->SaveAs(); }
// Goes through close(), so that closeEvent() puts the same questions and waits for a run just as
// for the window's own close button.
void MainWindow::exitProgram() { close(); }

// ----------------------------------------------------------------- editing

void MainWindow::undoEdit() { codeEdit_->undo(); }
void MainWindow::copySelection() { codeEdit_->copy(); }
void MainWindow::cutSelection() { codeEdit_->cut(); }
void MainWindow::pasteClipboard() { codeEdit_->paste(); }
void MainWindow::selectAllCode() { codeEdit_->selectAll(); }
// No recursion: the capitalised ShowProgramIn() is a free function that works on the edit.
void MainWindow::showProgramIn(Language language) { ShowProgramIn(*codeEdit_, language); }

void MainWindow::deleteSelection() {
  // textCursor() returns a copy, but removing through it changes the edit's document. Without a
  // selection nothing happens, and unlike a cut the clipboard keeps its content.
  QTextCursor cursor = codeEdit_->textCursor();
  cursor.removeSelectedText();
}

// Writes the command in the current language at the start of the selection and leaves the selected
// text in place. For index 3 with the caret right after "100", the piece "pencolor 3 " gets a
// leading space and the line reads "100 pencolor 3 "; at the start of a line or after a space none
// is added.
void MainWindow::InsertPenColorCommand(int index) {
  const QString keyword = CommandSpelling(Command::kPenColor, language_);
  // A command without a spelling gives an empty piece: no text is inserted, and the space test
  // below is skipped.
  QString piece =
      keyword.isEmpty() ? QString() : keyword + QLatin1Char(' ') + QString::number(index) + QLatin1Char(' ');
  QTextCursor cursor(codeEdit_->document());
  cursor.setPosition(codeEdit_->textCursor().selectionStart());
  // Right after a word or a number the piece would join it ("100pencolor").
  if (!piece.isEmpty() && !cursor.atBlockStart() && !codeEdit_->document()->characterAt(cursor.position() - 1).isSpace())
    piece.prepend(QLatin1Char(' '));
  cursor.insertText(piece);
  // The next letter typed follows the piece.
  codeEdit_->setTextCursor(cursor);
  codeEdit_->setFocus();
}

// --------------------------------------------------------------------- run

void MainWindow::CreateRunControls() {
  // The step, speed and watch actions join actions_ here, so that SetCaption() and action() can
  // find them by name.
  runControls_ = new RunControls(this);
  actions_.insert(QStringLiteral("stepAction"), runControls_->StepAction());
  for (QAction* speed : runControls_->SpeedActions()) actions_.insert(speed->objectName(), speed);
  watchPanel_ = new WatchPanel(this);
  addDockWidget(Qt::RightDockWidgetArea, watchPanel_);
  watchPanel_->hide();
  // Qt's own checkable action of a dock widget: it shows and hides the panel and follows it when
  // the panel is closed by other means.
  actions_.insert(QStringLiteral("watchAction"), watchPanel_->toggleViewAction());
}

// Needs the code section, the message section and the drawing panel, which it passes on by
// reference.
void MainWindow::ConnectRunControls() {
  runController_ = std::make_unique<RunController>(*interpreter_, *turtle_, *drawingPanel_);
  codeMarks_ = new CodeMarks(*codeEdit_, *messageView_, codeEdit_);
  engineHost_.Attach(*interpreter_, *runController_, *codeMarks_, *messageView_, *drawingPanel_);
  RunController* controller = runController_.get();
  connect(runControls_->StepAction(), &QAction::triggered, this, &MainWindow::stepProgram);
  connect(runControls_, &RunControls::SpeedChosen, controller, &RunController::SetSpeed);
  connect(codeEdit_, &QPlainTextEdit::cursorPositionChanged, this, &MainWindow::UpdateGlow);
  connect(codeEdit_, &QPlainTextEdit::textChanged, this, &MainWindow::UpdateGlow);
  connect(controller, &RunController::StatementRun, this, [this](const StatementSpan& statement) {
    codeMarks_->ShowCurrent(interpreter_->Program(), statement.read);
    // A step of a paused run: the history grows by it.
    if (runController_->Paused()) OfferHistory();
  });
  connect(controller, &RunController::StatementReported, this,
          [this](const StatementSpan& statement) { codeMarks_->Reported(interpreter_->Program(), statement.read); });
  // ChangesDue brings messages and drawing up to date; StateShown, connected next, refreshes the
  // watch panel as well.
  connect(controller, &RunController::ChangesDue, this, [this] { engineHost_.ShowRunChanges(); });
  connect(controller, &RunController::StateShown, this, [this] {
    engineHost_.ShowRunChanges();
    ShowWatch();
  });
  connect(controller, &RunController::PhaseChanged, this, &MainWindow::ApplyRunState);
  connect(controller, &RunController::Finished, this, &MainWindow::FinishRun);
  connect(watchPanel_, &WatchPanel::Wanted, this, &MainWindow::ShowWatch);
  // Connected before the constructor applies the first language, so these parts get their first
  // captions this way too.
  connect(this, &MainWindow::LanguageChanged, this, [this](Language language) {
    runControls_->ApplyLanguage(language);
    watchPanel_->ApplyLanguage(language);
    codeMarks_->SetLanguage(language);
    drawingPanel_->History()->ApplyLanguage(language);
  });
}

bool MainWindow::Running() const { return runController_->Active(); }

void MainWindow::runProgram() {
  // A paused run counts as running, so Run() then carries it on instead of starting the program
  // afresh.
  if (!Running()) StartRun();
  runController_->Run();
}

void MainWindow::stepProgram() {
  // With no run under way this starts one and executes its first statement; in a paused run it
  // goes one statement further.
  if (!Running()) StartRun();
  runController_->StepOnce();
}

void MainWindow::StartRun() {
  // A run ends the start-up: what it draws must survive the size changes
  // that the start may still make.
  startUpLayoutDone_ = true;
  messageView_->clear();
  ForgetHistory();
  // The text is read once, so the marks, the interpreter and runCode_ all refer to the same
  // version even if the section is edited later.
  const QString code = document_->Text();
  codeMarks_->BeginRun(code);
  interpreter_->Start(SplitProgramLines(code));
  runCode_ = code;
  // The places were worked out for the previous run's code and would point at the wrong text now.
  places_.reset();
  replay_->Restart();
}

void MainWindow::FinishRun() {
  // Shows what is still outstanding first, so that listeners to RunFinished find the messages and
  // the drawing complete.
  engineHost_.ShowRunChanges();
  codeMarks_->EndRun();
  OfferHistory();
  ShowWatch();
  emit RunFinished();
  if (closeRequest_ == CloseRequest::AfterRun) {
    // Must be set before close(): closeEvent() judges the window by this value, and AfterRun would
    // still describe a close that waits for a run.
    closeRequest_ = CloseRequest::Confirmed;
    close();
  }
}

// Worked out afresh at each call and not stored, so closeEvent() can ask again after its questions
// and see a phase that changed meanwhile.
RunAcceptance MainWindow::Acceptance() const { return Accepted(runController_->Phase(), closeRequest_); }

void MainWindow::ApplyRunState() {
  // Both actions looked up below must already be in actions_, since value() gives null for an
  // unknown name.
  const RunAcceptance accepted = Acceptance();
  actions_.value(QStringLiteral("runAction"))->setEnabled(accepted.run);
  actions_.value(QStringLiteral("stopAction"))->setEnabled(accepted.stop);
  runControls_->SetAccepting(accepted.step, accepted.speed);
  // Setting it, even to what it is, tells the whole section it changed.
  if (codeEdit_->isReadOnly() == accepted.editing) codeEdit_->setReadOnly(!accepted.editing);
  // The history shows while nothing runs; a run draws on the canvas itself.
  switch (runController_->Phase()) {
    case RunPhase::FullSpeed:
    case RunPhase::Paced: ForgetHistory(); break;
    case RunPhase::Paused: OfferHistory(); break;
    // Nothing to do here: at the end of a run FinishRun() offers the history, and before the first
    // run there is none.
    case RunPhase::Idle: break;
  }
}

void MainWindow::ShowWatch() {
  // While the history shows an earlier moment the turtle's values come from the replay, but the
  // variables are still the interpreter's present ones.
  const Turtle& shown = drawingPanel_->ShowingMoment() ? replay_->Replayed() : *turtle_;
  watchPanel_->Show(shown, interpreter_->Variables());
}

// The clearing up after a stop is left to FinishRun(), which the controller's Finished signal
// calls.
void MainWindow::stopProgram() { runController_->Stop(); }

// ------------------------------------------------------------------ turtle

void MainWindow::toggleTurtle() {
  turtle_->SetVisible(!turtle_->Visible());
  UpdateTurtleCaption();
  drawingPanel_->ShowChanges();
}

void MainWindow::drawingPanelResized(QSize size) {
  // Comes before the early return, because savePicture() cuts an SVG to this size and needs it
  // current after the start-up too.
  turtle_->SetPanelSize(size);
  // While the window is laid out each size centres the turtle; after that
  // the drawing stays where it is, also during a run.
  if (startUpLayoutDone_) return;
  ResetCanvas();
  // The wait is only prolonged, not begun: size changes before the window is shown reset the
  // canvas but leave the timer to showEvent().
  if (startUpLayoutTimer_.isActive()) startUpLayoutTimer_.start();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Showing the window again later, after the layout has settled or a run has begun, doesn't
  // reopen the start-up stage.
  if (!startUpLayoutDone_ && !startUpLayoutTimer_.isActive()) startUpLayoutTimer_.start();
}

void MainWindow::ShowAtStartUp() {
  const QRect screenArea = screen()->availableGeometry();
  // The design size leaves out the menu bar, so its height is added. With a bar 20 high that makes
  // 794 x 612, which a screen area 600 high cuts to 794 x 600.
  const QSize designSize = kDesignClientSize + QSize(0, menuBar()->sizeHint().height());
  startUpGeometry_ = QRect(QPoint(), designSize.boundedTo(screenArea.size()));
  startUpGeometry_.moveCenter(screenArea.center());
  // Shown at the design size first, so that a window manager's restore
  // button brings that size back.
  setGeometry(startUpGeometry_);
  showMaximized();
}

void MainWindow::FinishStartUpLayout() {
  // Maximised by its state but still exactly where ShowAtStartUp() put it: the request had no
  // effect. This comparison is what startUpGeometry_ is kept for.
  if (isMaximized() && geometry() == startUpGeometry_) {
    // Without a window manager nobody acts on the maximise request: the
    // window takes the screen itself, and that size change is one of the
    // start too.
    setGeometry(screen()->availableGeometry());
    startUpLayoutTimer_.start();
    return;
  }
  startUpLayoutDone_ = true;
}

void MainWindow::showCanvasCoordinates(QPoint point) {
  // Unless the interpreter has halted, mouse movements leave the labels as they are.
  if (!interpreter_->Halted()) return;
  coordXLabel_->setText(QStringLiteral("X: %1").arg(point.x()));
  coordYLabel_->setText(QStringLiteral("Y: %1").arg(point.y()));
}

// ---------------------------------------------------- picture and printing

void MainWindow::savePicture() {
  // Both texts are kept because the dialog's answer is compared with them below, which works only
  // with the very strings it was given.
  const QString pngFilter = PngPictureFilter().In(language_);
  const QString svgFilter = SvgPictureFilter().In(language_);
  QString filter;
  const QString path = dialogs_.GetSaveFileName(
      this, {kPictureFilter, QStringLiteral("jpg"), QStringLiteral("Telvaro1"), {pngFilter, svgFilter}}, &filter);
  // An empty path means that the dialog was left without a choice, which is no error.
  if (path.isEmpty()) return;
  // A name's own extension wins over the filter, which decides for a name
  // without one the dialog knows.
  const QString suffix = QFileInfo(path).suffix().toLower();
  enum class Type { Jpeg, Png, Svg };
  Type type = filter == pngFilter ? Type::Png : filter == svgFilter ? Type::Svg : Type::Jpeg;
  // "house.PNG" chosen under the JPEG filter becomes a PNG, since the suffix was put in lower
  // case. "house.bmp" under the SVG filter matches none of these tests and is written as SVG under
  // the name it has.
  if (suffix == u"jpg" || suffix == u"jpeg") type = Type::Jpeg;
  if (suffix == u"png") type = Type::Png;
  if (suffix == u"svg") type = Type::Svg;
  // The part of the canvas the panel shows, as in the JPEG and the PNG.
  const QRect area = QRect(QPoint(0, 0), turtle_->PanelSize()) & QRect(0, 0, kCanvasSize, kCanvasSize);
  QString error;
  bool saved = false;
  switch (type) {
    case Type::Jpeg: saved = SaveJpeg(turtle_->VisiblePart(), path, &error); break;
    case Type::Png: saved = SavePng(turtle_->VisiblePart(), path, &error); break;
    // The SVG is made from the turtle's record and so needs the area given; the two others get an
    // image already cut to the visible part.
    case Type::Svg: saved = SaveSvg(turtle_->Record(), area, path, &error); break;
  }
  // The form of arg() with two values fills both places in one pass, so a path that itself
  // contains "%2" isn't filled in a second time.
  if (!saved) dialogs_.Error(this, CannotWriteFileError().In(language_).arg(path, error));
}

void MainWindow::printDrawing() {
  // A null printer means that none is available and gets its own message, apart from a print that
  // fails. The print takes Canvas(), while the saved pictures take VisiblePart().
  const std::unique_ptr<QPrinter> printer = dialogs_.DefaultPrinter();
  if (!printer) {
    dialogs_.Error(this, NoPrinterError().In(language_));
    return;
  }
  if (!PrintDrawing(*printer, turtle_->Canvas(), logicalDpiX())) dialogs_.Error(this, PrintFailedError().In(language_));
}

// -------------------------------------------------------------- help, exit

void MainWindow::showCommandSystem() {
  // The window holds a plain pointer set from outside; until then the command does nothing. The
  // about window and the music editor work the same way.
  if (!helpWindow_) return;
  helpWindow_->ShowHelp(language_);
  activateWindow();
}

void MainWindow::showCommandHelp() {
  if (!helpWindow_) return;
  helpWindow_->ShowHelp(language_, FindCommand(WordAtCursor(codeEdit_->textCursor())));
  activateWindow();
}

void MainWindow::showAbout() {
  if (!aboutWindow_) return;
  aboutWindow_->ShowAbout();
  // Without a window manager nothing else gives the keyboard back.
  activateWindow();
}

void MainWindow::showMusicEditor() {
  if (!musicEditor_) return;
  // exec() runs its own event loop and returns when the editor closes; only then does the main
  // window ask for the focus.
  musicEditor_->exec();
  activateWindow();
}

// Settles unsaved work first and asks about the exit second. A failed save or a dismissed question
// ends it at once with false, before the exit question appears. After a successful save the file
// name is forgotten whatever the second answer is, whereas declined work is dropped only after a
// yes.
bool MainWindow::ConfirmExit() {
  const SaveOutcome saved = document_->SaveChanges(true);
  if (saved == SaveOutcome::Failed || saved == SaveOutcome::Dismissed) return false;
  if (saved == SaveOutcome::Saved) document_->ForgetFileName();
  // Anything but Ok counts as staying, including an answer that is neither of the two buttons.
  const bool confirmed = dialogs_.Ask(this, ExitQuestion().In(language_), DialogKind::Confirmation,
                                      QMessageBox::Ok | QMessageBox::Cancel,
                                      {YesCaption().In(language_), NoCaption().In(language_)}) == QMessageBox::Ok;
  // Declined work goes only with the exit: a pupil who stays keeps it.
  if (confirmed && saved == SaveOutcome::Declined) document_->DropUnsavedWork();
  return confirmed;
}

// The work is kept before anything else is done. The exit code follows the shell's custom for
// signals: SIGTERM is 15, so the application ends with 143. exit() itself returns, and the loops
// end once control is back in them.
void MainWindow::EndSession(int signal) {
  document_->KeepUnsavedWork();
  keyboardLayout_->SetActive(false);
  // Ends every event loop, a question's or a dialog's too.
  QCoreApplication::exit(128 + signal);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A refusal leaves closeRequest_ untouched, so a run under way goes on and the window stays as
  // it was.
  if (Acceptance().askBeforeClosing && !ConfirmExit()) {
    event->ignore();
    return;
  }
  // Asked afresh: the questions' own event loops let a run go on, and
  // perhaps end, meanwhile.
  switch (Acceptance().close) {
    case CloseAction::Close:
      closeRequest_ = CloseRequest::Confirmed;
      // Done in this branch alone: a close that is refused or has to wait for a run leaves the
      // recovery copy where it is.
      document_->DiscardRecoveryCopy();
      event->accept();
      return;
    case CloseAction::StopRun:
      // Once this close has been turned down.
      QTimer::singleShot(0, this, &MainWindow::stopProgram);
      // A stopped run must be waited for as well. The close is turned down with AfterRun noted,
      // the timer then stops the run, and FinishRun() finds the note, changes it to Confirmed and
      // calls close() a second time.
      [[fallthrough]];
    case CloseAction::AwaitRun:
      closeRequest_ = CloseRequest::AfterRun;
      event->ignore();
      return;
  }
}

}  // namespace telvaro
