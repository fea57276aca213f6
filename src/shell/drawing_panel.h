#pragma once

#include <QFrame>
#include <QRect>

namespace telvaro {

class Turtle;

// The drawing panel: the canvas unscaled with its top-left corner at (2, 1),
// only the part that fits showing, and the turtle picture over it.
class DrawingPanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr QPoint kCanvasOrigin{2, 1};

  DrawingPanel(Turtle& turtle, QWidget* parent);

  // Schedules a repaint of what changed since the last call: the canvas'
  // dirty part and the turtle picture's old and new place.
  void ShowChanges();
  // Schedules a repaint of everything, for changes made outside a run.
  void ShowAll();

 signals:
  // The mouse is over the canvas pixel `point`.
  void MouseOverCanvas(QPoint point);
  void Resized(QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The turtle picture's place in the panel, empty while it is hidden.
  QRect TurtleRect() const;
  void RememberTurtle();

  Turtle& turtle_;
  QRect shownTurtleRect_;
  quint64 shownSerial_ = 0;
};

}  // namespace telvaro
