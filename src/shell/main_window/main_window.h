#pragma once

#include <QHash>
#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>

#include "music/music_port.h"
#include "shell/common/captions.h"
#include "shell/code_section/statement_places.h"
#include "shell/common/qt_translations.h"
#include "shell/main_window/program_document.h"
#include "shell/main_window/window_engine_host.h"
#include "shell/main_window/window_run_state.h"

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressDialog;
class QSplitter;
class QToolBar;

namespace telvaro {

class DialogProvider;
class DrawingPanel;
class DrawingReplay;
class Interpreter;
class ColorButton;
class AboutWindow;
class ClassReport;
class CodeMarks;
class RunController;
class RunControls;
class WatchPanel;
class KeyboardLayoutBackend;
class KeyboardLayoutSwitcher;
class HelpWindow;
class Turtle;

// The main window: code section, message section, drawing panel with the
// palette bar, menus and tool bars. A run's phase and the pupil's exit
// decide together what it accepts (Accepted()); its engine host shows a
// run's messages and drawing.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kPaletteButtons = 16;

  explicit MainWindow(DialogProvider& dialogs, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The about window that the Help menu shows again.
  void SetAboutWindow(AboutWindow* aboutWindow) { aboutWindow_ = aboutWindow; }
  // The help window of Command system and of F1 in the code section.
  void SetHelpWindow(HelpWindow* helpWindow) { helpWindow_ = helpWindow; }
  // The melody player that music statements use; silent until one is set.
  void SetMusicPort(MusicPort& port) { engineHost_.SetMusicPort(port); }
  // The music editor that the tool button shows.
  void SetMusicEditor(QDialog* musicEditor) { musicEditor_ = musicEditor; }

  Interpreter& interpreter() { return *interpreter_; }
  RunController& runController() { return *runController_; }
  CodeMarks& codeMarks() { return *codeMarks_; }
  WatchPanel* watchPanel() const { return watchPanel_; }
  Turtle& turtle() { return *turtle_; }
  QPlainTextEdit* codeEdit() const { return codeEdit_; }
  QPlainTextEdit* messageView() const { return messageView_; }
  DrawingPanel* drawingPanel() const { return drawingPanel_; }
  ColorButton* paletteButton(int index) const { return colorButtons_[index]; }
  QAction* action(const QString& name) const { return actions_.value(name); }
  QLabel* coordXLabel() const { return coordXLabel_; }
  QLabel* coordYLabel() const { return coordYLabel_; }

  // Shows the window maximised; restored, it has the design size, centred on
  // the screen.
  void ShowAtStartUp();
  // True once the window is shown and its size has settled: from then on a
  // size change keeps the drawing.
  bool StartUpLayoutDone() const { return startUpLayoutDone_; }
  // The program in the code section as a file.
  ProgramDocument& document() { return *document_; }

  // A run is under way: running or paused.
  bool Running() const;
  // telvaro-run, which Check a class runs for each program: beside the
  // window's executable unless set.
  void SetClassRunner(const QString& runner) { classRunner_ = runner; }

  // The session ends (SIGTERM, SIGHUP, SIGINT): unsaved work is copied for
  // the next start, the desktop gets its keyboard layout back, and the
  // application ends with 128 + `signal`, without questions.
  void EndSession(int signal);

  Language UiLanguage() const { return language_; }
  void ApplyLanguage(Language language);
  void InsertPenColorCommand(int index);

 public slots:
  // File menu.
  void newProgram();
  void openProgram();
  void saveProgram();
  void saveProgramAs();
  void exitProgram();
  void printDrawing();
  void savePicture();
  // Runs every program of a folder, each compared with a model program if
  // the teacher wants, and opens the report in the browser.
  void checkClass();
  // Edit menu and the code section's context menu.
  void undoEdit();
  void copySelection();
  void cutSelection();
  void pasteClipboard();
  void deleteSelection();
  void selectAllCode();
  // Edit menu: the program's command words in one language's spelling.
  void showProgramIn(Language language);
  // Run menu and tool bar.
  void runProgram();
  // F10: one statement, then the run pauses.
  void stepProgram();
  void stopProgram();
  void toggleTurtle();
  // The language menu and tool bar: captions and keyboard layout.
  void useLanguage(Language language);
  // Help menu.
  void showCommandSystem();
  // F1: the help at the section of the command under the caret.
  void showCommandHelp();
  void showAbout();
  // Tool bar.
  void showMusicEditor();

 signals:
  // After every language switch; other windows follow it.
  void LanguageChanged(Language language);
  void RunFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  QWidget* CreateToolBars();
  QWidget* CreateCodePanel();
  QWidget* CreateGraphicsPanel();
  QWidget* CreatePalettePanel();
  void ColourPaletteButtons();

  void SetCaption(const char* control, CaptionTarget target, const QString& text);
  void UpdateTurtleCaption();
  void ResetCanvas();
  bool ConfirmExit();
  void drawingPanelResized(QSize size);
  void FinishStartUpLayout();
  void showCanvasCoordinates(QPoint point);
  void CreateRunControls();
  void ConnectRunControls();
  void StartRun();
  void FinishRun();
  // Enables the commands and the code section as Accepted() says.
  void ApplyRunState();
  RunAcceptance Acceptance() const;
  void ShowWatch();
  void ClassChecked(bool ok);

  // The drawing's history (main_window_history.cpp).
  bool HistoryShown() const;
  // The statement after which the drawing is shown; DrawingRecord::kAll at
  // the end.
  quint64 ShownStatement() const;
  // Where the last run's statements stand in the code; null once the code
  // has been edited.
  const StatementPlaces* Places();
  // Shows the slider at the end of the run so far, or hides it when the
  // run drew nothing.
  void OfferHistory();
  void ForgetHistory();
  void ShowHistoryAt(quint64 statement);
  // The statement that drew the topmost line or text near the canvas point,
  // outside a run.
  const StatementPlaces::Place* DrawnAt(QPoint point);
  void canvasClicked(QPoint point);
  QString CanvasTip(QPoint point);
  // The lines of the statement at the caret glow.
  void UpdateGlow();

  DialogProvider& dialogs_;
  std::unique_ptr<Turtle> turtle_;
  WindowEngineHost engineHost_;
  std::unique_ptr<Interpreter> interpreter_;
  std::unique_ptr<KeyboardLayoutBackend> layoutBackend_;
  std::unique_ptr<KeyboardLayoutSwitcher> keyboardLayout_;
  std::unique_ptr<ProgramDocument> document_;
  AboutWindow* aboutWindow_ = nullptr;
  QDialog* musicEditor_ = nullptr;
  HelpWindow* helpWindow_ = nullptr;

  QHash<QString, QAction*> actions_;
  QPlainTextEdit* codeEdit_ = nullptr;
  QPlainTextEdit* messageView_ = nullptr;
  QMenu* codeContextMenu_ = nullptr;
  DrawingPanel* drawingPanel_ = nullptr;
  QLabel* coordXLabel_ = nullptr;
  QLabel* coordYLabel_ = nullptr;
  ColorButton* colorButtons_[kPaletteButtons] = {};

  Language language_ = Language::Azerbaijani;
  QtTranslations qtTranslations_;
  // Size changes until this runs out are the window being laid out; each
  // one starts it again.
  QTimer startUpLayoutTimer_;
  bool startUpLayoutDone_ = false;
  QRect startUpGeometry_;

  std::unique_ptr<RunController> runController_;
  RunControls* runControls_ = nullptr;
  CodeMarks* codeMarks_ = nullptr;
  WatchPanel* watchPanel_ = nullptr;
  CloseRequest closeRequest_ = CloseRequest::None;

  // Shows the drawing after any statement of the last run.
  std::unique_ptr<DrawingReplay> replay_;
  // The code the last run read, and where its statements stand in it.
  QString runCode_;
  std::optional<StatementPlaces> places_;
  // The statement whose lines glow, and the statement of the history shown.
  std::optional<std::pair<int, quint64>> glowing_;

  QString classRunner_;
  std::unique_ptr<ClassReport> classReport_;
  QProgressDialog* classProgress_ = nullptr;
};

}  // namespace telvaro
