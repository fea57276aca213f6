#pragma once

#include <QImage>

#include <optional>

#include "turtle/drawing_record.h"
#include "turtle/turtle.h"

namespace telvaro {

// A turtle of its own that shows a recorded run as it stood after any of
// its statements: the canvas pixel for pixel as the run left it then (drawn
// by the turtle's own code, from the record's start), the turtle picture and
// the turtle's state. Going on to a later statement draws only what lies
// between; going back starts again from the record's start.
//
// It reads the record as it grows (a paused run goes on recording), but
// after the record starts anew (a new run) it has to be Restart()ed.
class DrawingReplay {
 public:
  explicit DrawingReplay(const DrawingRecord& record);
  DrawingReplay(const DrawingReplay&) = delete;
  DrawingReplay& operator=(const DrawingReplay&) = delete;

  // Brings the canvas and the turtle to where they stood after `statement`
  // statements (DrawingRecord::kAll: after the last change recorded).
  void ShowAfter(quint64 statement);
  // Back to the record's start, as after 0 statements.
  void Restart();
  // The statement ShowAfter was last given.
  quint64 Shown() const { return shown_; }
  // The replay's turtle: its Canvas(), TurtlePicture() and state, for the
  // drawing panel and the watch panel. It records nothing.
  Turtle& Replayed() { return turtle_; }
  const Turtle& Replayed() const { return turtle_; }

 private:
  const DrawingRecord& record_;
  Turtle turtle_;
  std::optional<DrawingRecord::Walker> walker_;
  quint64 shown_ = 0;
};

// The canvas as it stood after `statement` statements of the recorded run.
QImage RebuildCanvas(const DrawingRecord& record, quint64 statement = DrawingRecord::kAll);

}  // namespace telvaro
