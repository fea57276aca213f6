#pragma once

#include <QFrame>
#include <QPolygonF>
#include <QRect>

#include "turtle/turtle.h"

namespace telvaro {

// The drawing panel: the canvas unscaled with its top-left corner at kCanvasOrigin,
// only the part that fits showing, and the turtle picture over it.
class DrawingPanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr QPoint kCanvasOrigin = kCanvasOriginInPanel;

  DrawingPanel(Turtle& turtle, QWidget* parent);

  // Schedules a repaint of what changed since the last call: the canvas'
  // dirty part and the turtle picture's old and new place.
  void ShowChanges();
  // Schedules a repaint of everything, for changes made outside a run.
  void ShowAll();

  // While the turtle is visible but stands outside the visible part of the
  // panel, an arrow at the panel's edge points to it and tells its
  // coordinates on hover: this is the arrow, its tip first; empty otherwise.
  QPolygonF TurtleMarker() const;

 signals:
  // The mouse is over the canvas pixel `point`.
  void MouseOverCanvas(QPoint point);
  void Resized(QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The turtle picture's place in the panel, empty while it is hidden.
  QRect TurtleRect() const;
  void RememberTurtle();

  Turtle& turtle_;
  QRect shownTurtleRect_;
  quint64 shownSerial_ = 0;
  QPolygonF shownMarker_;
};

}  // namespace telvaro
