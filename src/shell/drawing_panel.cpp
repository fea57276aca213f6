/*
 * Paints the turtle's canvas and picture in a frame and schedules repaints of only what changed.
 * The remembered rectangle and serial just decide what to schedule; paintEvent draws from the
 * turtle's current state. Mouse positions go out in canvas pixels.
 */
#include "shell/drawing_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "turtle/turtle.h"

namespace telvaro {

DrawingPanel::DrawingPanel(Turtle& turtle, QWidget* parent) : QFrame(parent), turtle_(turtle) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  // Without tracking, Qt sends move events only while a button is held.
  setMouseTracking(true);
  // Everything is painted here; no background fill is needed under the canvas.
  setAttribute(Qt::WA_OpaquePaintEvent);
  RememberTurtle();
}

QRect DrawingPanel::TurtleRect() const {
  if (!turtle_.Visible()) return {};
  return QRect(turtle_.PictureTopLeftOnCanvas() + kCanvasOrigin, QSize(60, 60));
}

void DrawingPanel::RememberTurtle() {
  shownTurtleRect_ = TurtleRect();
  shownSerial_ = turtle_.PictureSerial();
}

void DrawingPanel::ShowChanges() {
  const QRect dirty = turtle_.TakeDirtyRect();
  if (!dirty.isEmpty()) update(dirty.translated(kCanvasOrigin));
  const QRect now = TurtleRect();
  if (now != shownTurtleRect_ || turtle_.PictureSerial() != shownSerial_) {
    // The old place needs a repaint too, or the picture would stay visible where it was.
    update(shownTurtleRect_);
    update(now);
    RememberTurtle();
  }
}

void DrawingPanel::ShowAll() {
  turtle_.TakeDirtyRect();
  RememberTurtle();
  update();
}

void DrawingPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, palette().color(QPalette::Window));
  const QRect canvasOnPanel(kCanvasOrigin, turtle_.Canvas().size());
  const QRect part = area & canvasOnPanel;
  // The shift back turns panel into canvas coordinates: panel point (12, 11) shows canvas pixel
  // (10, 10).
  if (!part.isEmpty()) painter.drawImage(part, turtle_.Canvas(), part.translated(-kCanvasOrigin));
  const QRect turtleRect = TurtleRect();
  if (turtleRect.intersects(area)) painter.drawImage(turtleRect.topLeft(), turtle_.TurtlePicture());
  // Drawn last, because a canvas larger than the panel covers its right and bottom edges.
  drawFrame(&painter);
}

void DrawingPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint() - kCanvasOrigin;
  if (QRect(QPoint(0, 0), turtle_.Canvas().size()).contains(point)) emit MouseOverCanvas(point);
  QFrame::mouseMoveEvent(event);
}

void DrawingPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  emit Resized(event->size());
}

}  // namespace telvaro
