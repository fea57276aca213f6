/*
 * Passes what a running program reports, draws and waits for on to the window's sections. During a
 * run AddReport collects lines in pendingMessages_ until ShowRunChanges appends them in one go and
 * has the drawing panel show its changes. Attach must come first, since the pointers it sets are
 * null until then.
 */
#include "shell/main_window/window_engine_host.h"

#include <QPlainTextEdit>

#include "interpreter/interpreter.h"
#include "shell/code_section/code_marks.h"
#include "shell/drawing_panel/drawing_panel.h"
#include "shell/runs/run_controller.h"

namespace telvaro {

void WindowEngineHost::Attach(const Interpreter& interpreter, RunController& runController, CodeMarks& codeMarks,
                              QPlainTextEdit& messageView, DrawingPanel& drawingPanel) {
  interpreter_ = &interpreter;
  runController_ = &runController;
  codeMarks_ = &codeMarks;
  messageView_ = &messageView;
  drawingPanel_ = &drawingPanel;
}

void WindowEngineHost::AddReport(const Report& report) {
  const QString line = MessageLine(report);
  if (runController_->Active()) {
    pendingMessages_.append(line);
    codeMarks_->MessageAdded(report);
  } else {
    messageView_->appendPlainText(line);
  }
}

void WindowEngineHost::ShowRunChanges() {
  if (!pendingMessages_.isEmpty()) {
    messageView_->appendPlainText(pendingMessages_.join(QLatin1Char('\n')));
    pendingMessages_.clear();
  }
  drawingPanel_->ShowChanges();
}

void WindowEngineHost::Wait(int milliseconds) {
  ShowRunChanges();
  // Tested after the display, so even a wait of 0 shows the pending lines.
  if (milliseconds <= 0 || interpreter_->Halted()) return;
  runController_->Wait(std::chrono::milliseconds(milliseconds));
}

}  // namespace telvaro
