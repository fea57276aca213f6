#pragma once

#include <QHash>
#include <QMainWindow>

#include <memory>

#include "interpreter/engine_host.h"
#include "music/music_port.h"
#include "shell/captions.h"
#include "shell/frame_ticker.h"

class QAction;
class QEventLoop;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;

namespace telvaro {

class DialogProvider;
class DrawingPanel;
class Interpreter;
class TColorButton;
class TForm2;
class Turtle;

// What the save step leaves to its caller.
enum class SaveOutcome {
  Proceed,    // saved, nothing to save, or the user declined to save
  Cancelled,  // the user cancelled the save dialog
  Failed,     // the file could not be written (already reported)
};

// The main window: code section, message section, drawing panel with the
// palette bar, menus and tool bars. It is the engine's host while a program
// runs: between statements it repaints what changed, at most about 60 times
// a second, and lets Stop and menu commands through.
class TForm1 : public QMainWindow, public EngineHost {
  Q_OBJECT

 public:
  static constexpr int kPaletteButtons = 16;

  explicit TForm1(DialogProvider& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  // The about window that the Help menu shows again.
  void SetAboutWindow(TForm2* form2) { form2_ = form2; }
  // The melody player that music statements use; silent until one is set.
  void SetMusicPort(MusicPort& port) { music_ = &port; }

  Interpreter& GetInterpreter() { return *interpreter_; }
  Turtle& GetTurtle() { return *turtle_; }
  QPlainTextEdit* RichEdit1() const { return richEdit1_; }
  QPlainTextEdit* RichEdit2() const { return richEdit2_; }
  DrawingPanel* Panel3() const { return panel3_; }
  TColorButton* ColorButton(int index) const { return colorButtons_[index]; }
  QAction* Action(const QString& name) const { return actions_.value(name); }
  QLabel* CoordXLbl() const { return coordXLbl_; }
  QLabel* CoordYLbl() const { return coordYLbl_; }

  const QString& CurrentFileName() const { return currentFileName_; }
  bool CodeSaved() const { return codeSaved_; }
  bool Running() const { return running_; }
  // The code section's text, line breaks as "\n", exactly as typed.
  QString CodeText() const;

  void ApplyLanguage(int index);
  SaveOutcome SaveChanges(bool ask);
  void InsertPenColorCommand(int index);

  // EngineHost.
  void AddMessage(const QString& line) override;
  void ProcessPendingEvents() override;
  int UiLanguage() const override { return language_; }
  void Wait(int milliseconds) override;
  MusicPort& Music() override { return *music_; }

 public slots:
  // File menu.
  void Yeniproqram1Click();
  void A1Click();
  void N1Click();
  void Saxlakimi1Click();
  void x1Click();
  void apet1Click();
  void kilkimisaxla1Click();
  // Edit menu and the code section's context menu.
  void Gerial1Click();
  void Kr1Click();
  void Ks1Click();
  void Yapdr1Click();
  void Uzaqladr1Click();
  void Hamsnse1Click();
  // Run menu and tool bar.
  void Button1Click();
  void ToolButton10Click();
  void Baangstr1Click();
  // Languages.
  void Azrbaycan1Click();
  void Rusca1Click();
  void ngilisc1Click();
  // Help menu.
  void Proqramhaqqnda1Click();

 signals:
  // After every language switch; other windows follow it.
  void LanguageChanged(int index);
  void RunFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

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
  void SwitchLanguage(int index);
  void SetTitle(const QString& path);
  void EmptyCodeAndMessages();
  void ResetCanvas();
  QString AskSavePath();
  bool WriteProgram(const QString& path);
  bool FormClose();
  void Panel3Resize(QSize size);
  void Image1MouseMove(QPoint point);
  void RichEdit1Change();
  void FinishExit();
  // Shows the drawing and the messages of a run so far.
  void ShowRunChanges();

  DialogProvider& dialogs_;
  std::unique_ptr<Turtle> turtle_;
  std::unique_ptr<Interpreter> interpreter_;
  SilentMusicPort silentMusic_;
  MusicPort* music_ = &silentMusic_;
  TForm2* form2_ = nullptr;

  QHash<QString, QAction*> actions_;
  QPlainTextEdit* richEdit1_ = nullptr;
  QPlainTextEdit* richEdit2_ = nullptr;
  QMenu* popupMenu1_ = nullptr;
  DrawingPanel* panel3_ = nullptr;
  QLabel* coordXLbl_ = nullptr;
  QLabel* coordYLbl_ = nullptr;
  TColorButton* colorButtons_[kPaletteButtons] = {};

  int language_ = 0;
  QString currentFileName_;
  bool codeSaved_ = true;
  QString lastSaveName_ = QStringLiteral("Telvaro1");
  int resizeCount_ = 0;

  bool running_ = false;
  QStringList pendingMessages_;
  // Set while a program runs.
  std::unique_ptr<FrameTicker> frameTicker_;
  QEventLoop* waitLoop_ = nullptr;
  // Yes to the exit question during a run: the window closes when it ends.
  bool exitAfterRun_ = false;
  bool exiting_ = false;
};

}  // namespace telvaro
