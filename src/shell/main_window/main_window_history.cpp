// The drawing's history in the main window: the slider that shows the
// drawing after any statement of the last run, a click on the canvas that
// selects the statement that drew there, and the glow of what the statement
// at the caret drew.

#include "shell/main_window/main_window.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "interpreter/interpreter.h"
#include "shell/code_section/code_marks.h"
#include "shell/drawing_panel/drawing_panel.h"
#include "shell/drawing_panel/history_bar.h"
#include "shell/runs/run_controller.h"
#include "shell/runs/watch_panel.h"
#include "turtle/drawing_record.h"
#include "turtle/drawing_replay.h"
#include "turtle/turtle.h"

namespace telvaro {
namespace {

// The hover text of a line or text on the canvas: %1 the line of the code,
// %2 the statement that drew it.
constexpr Translated kDrawnBy{{"Sətir %1: %2", "Строка %1: %2", "Line %1: %2"}};

// The statement whose change came last among the first `statement`
// statements: the statement itself when it changed the drawing or the
// turtle, otherwise the latest one before it that did.
std::optional<int> PositionOfStatement(const DrawingRecord& record, quint64 statement) {
  std::optional<int> position;
  for (DrawingRecord::Walker walker(record, DrawingRecord::Walker::Heading::kIgnore); !walker.AtEnd() && walker.NextStatement() <= statement;) {
    const DrawingRecord::Change& change = walker.Next();
    if (change.mark.position >= 0) position = change.mark.position;
  }
  return position;
}

}  // namespace

bool MainWindow::HistoryShown() const { return drawingPanel_->History()->isVisible(); }

quint64 MainWindow::ShownStatement() const {
  const HistoryBar* bar = drawingPanel_->History();
  return HistoryShown() && !bar->AtEnd() ? bar->Statement() : DrawingRecord::kAll;
}

const StatementPlaces* MainWindow::Places() {
  // Positions of the run's program say nothing about code edited since.
  if (codeMarks_->EditedSinceRun()) return nullptr;
  if (!places_) places_.emplace(interpreter_->Program(), runCode_);
  return &*places_;
}

void MainWindow::ForgetHistory() {
  drawingPanel_->HideHistory();
  drawingPanel_->ShowPresent();
  drawingPanel_->SetGlow({}, {});
  glowing_.reset();
}

void MainWindow::OfferHistory() {
  const DrawingRecord& record = turtle_->Record();
  if (!record.Recording() || record.Statements() == 0) {
    ForgetHistory();
    return;
  }
  drawingPanel_->ShowPresent();
  drawingPanel_->ShowHistory(record.Statements(), record.CompleteThrough());
  // The run may have drawn more since the glow was made.
  glowing_.reset();
  UpdateGlow();
}

void MainWindow::ShowHistoryAt(quint64 statement) {
  if (!HistoryShown()) return;
  const DrawingRecord& record = turtle_->Record();
  if (drawingPanel_->History()->AtEnd()) {
    drawingPanel_->ShowPresent();
    // As the run left it: a paused run's statement highlighted, none after.
    if (runController_->Paused() && interpreter_->LastStatement())
      codeMarks_->ShowCurrent(interpreter_->Program(), interpreter_->LastStatement()->read);
    else
      codeMarks_->EndRun();
  } else {
    // What the history holds: a record that hit its limit stops there.
    replay_->ShowAfter(std::min(statement, record.CompleteThrough()));
    drawingPanel_->ShowMoment(replay_->Replayed());
    const std::optional<int> position = PositionOfStatement(record, statement);
    const StatementPlaces* places = Places();
    const StatementPlaces::Place* place = position && places ? places->OfWord(*position) : nullptr;
    if (place)
      codeMarks_->ShowCurrent(interpreter_->Program(), place->read);
    else
      codeMarks_->EndRun();
  }
  ShowWatch();
  UpdateGlow();
}

const StatementPlaces::Place* MainWindow::DrawnAt(QPoint point) {
  if (Running() || !HistoryShown()) return nullptr;
  const std::optional<StatementMark> mark = turtle_->Record().PickAt(point, ShownStatement());
  const StatementPlaces* places = Places();
  if (!mark || mark->position < 0 || !places) return nullptr;
  return places->OfWord(mark->position);
}

void MainWindow::canvasClicked(QPoint point) {
  const StatementPlaces::Place* place = DrawnAt(point);
  if (!place) return;
  // The caret at the statement's start, where its first word is read.
  QTextCursor cursor(codeEdit_->document());
  cursor.setPosition(place->end);
  cursor.setPosition(place->begin, QTextCursor::KeepAnchor);
  codeEdit_->setTextCursor(cursor);
  codeEdit_->ensureCursorVisible();
  codeEdit_->setFocus();
}

QString MainWindow::CanvasTip(QPoint point) {
  const StatementPlaces::Place* place = DrawnAt(point);
  if (!place) return {};
  const QTextBlock block = codeEdit_->document()->findBlock(place->begin);
  QString code = codeEdit_->toPlainText().mid(place->begin, place->end - place->begin);
  code.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return kDrawnBy.In(language_).arg(block.blockNumber() + 1).arg(code);
}

void MainWindow::UpdateGlow() {
  const StatementPlaces* places = Running() && !runController_->Paused() ? nullptr : Places();
  const StatementPlaces::Place* place =
      places && HistoryShown() ? places->At(codeEdit_->textCursor().position()) : nullptr;
  if (!place) {
    drawingPanel_->SetGlow({}, {});
    glowing_.reset();
    return;
  }
  // The caret moving within one statement keeps its glow.
  const std::pair<int, quint64> glow{place->read.begin, ShownStatement()};
  if (glowing_ == glow) return;
  glowing_ = glow;
  const DrawingRecord::Drawn drawn = turtle_->Record().DrawnBy(place->read.begin, ShownStatement());
  std::vector<DrawingPanel::GlowLine> lines;
  lines.reserve(drawn.lines.size());
  for (const RecordedLine& line : drawn.lines) lines.push_back({line.from, line.to, line.penWidth});
  drawingPanel_->SetGlow(std::move(lines), drawn.texts);
}

}  // namespace telvaro
