/*
 * Replays a record forwards only: turtle and walker advance together, and an earlier statement is
 * reached by restarting both.
 */
#include "turtle/drawing_replay.h"

namespace telvaro {

DrawingReplay::DrawingReplay(const DrawingRecord& record) : record_(record) { Restart(); }

void DrawingReplay::Restart() {
  turtle_.Restore(record_.BaseCanvas(), record_.StartState());
  walker_.emplace(record_);
  shown_ = 0;
}

void DrawingReplay::ShowAfter(quint64 statement) {
  if (statement < shown_) Restart();
  // Stops before the first change numbered above `statement`, leaving it for a later call.
  while (!walker_->AtEnd() && walker_->NextStatement() <= statement) {
    const DrawingRecord::Change& change = walker_->Next();
    turtle_.Replay(change, walker_->State());
  }
  // Kept even past the record's end: after 9 on a record ending at 5, asking for 7 restarts.
  shown_ = statement;
}

QImage RebuildCanvas(const DrawingRecord& record, quint64 statement) {
  DrawingReplay replay(record);
  replay.ShowAfter(statement);
  return replay.Replayed().Canvas();
}

}  // namespace telvaro
