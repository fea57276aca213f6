#pragma once

#include <QStringList>

#include "interpreter/engine_host.h"
#include "music/music_port.h"

class QPlainTextEdit;

namespace telvaro {

class CodeMarks;
class DrawingPanel;
class Interpreter;
class RunController;

// The engine's host in the main window. During a run the messages and the
// drawing are shown about once a frame, not per statement: appending to the
// message section costs far more than most statements do. A wait statement's
// wait goes to the run controller, which holds the run still meanwhile. It
// is made before the interpreter that reports to it; the window's sections
// are attached once they exist.
class WindowEngineHost : public EngineHost {
 public:
  WindowEngineHost() = default;
  WindowEngineHost(const WindowEngineHost&) = delete;
  WindowEngineHost& operator=(const WindowEngineHost&) = delete;

  void Attach(const Interpreter& interpreter, RunController& runController, CodeMarks& codeMarks,
              QPlainTextEdit& messageView, DrawingPanel& drawingPanel);
  // The melody player that music statements use; silent until one is set.
  void SetMusicPort(MusicPort& port) { music_ = &port; }
  // The language the messages are made in.
  void SetLanguage(Language language) { language_ = language; }

  // Shows the drawing and the messages of a run so far.
  void ShowRunChanges();

  void AddReport(const Report& report) override;
  Language UiLanguage() const override { return language_; }
  void Wait(int milliseconds) override;
  MusicPort& Music() override { return *music_; }

 private:
  const Interpreter* interpreter_ = nullptr;
  RunController* runController_ = nullptr;
  CodeMarks* codeMarks_ = nullptr;
  QPlainTextEdit* messageView_ = nullptr;
  DrawingPanel* drawingPanel_ = nullptr;
  SilentMusicPort silentMusic_;
  MusicPort* music_ = &silentMusic_;
  Language language_ = Language::Azerbaijani;
  QStringList pendingMessages_;
};

}  // namespace telvaro
