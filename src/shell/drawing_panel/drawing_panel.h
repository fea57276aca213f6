#pragma once

#include <QFrame>
#include <QImage>
#include <QPolygonF>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

#include "turtle/turtle.h"

namespace telvaro {

class HistoryBar;

// The drawing panel: the canvas unscaled with its top-left corner at kCanvasOrigin,
// only the part that fits showing, and the turtle picture over it. It can
// show an earlier moment of the drawing instead, and make lines of the
// canvas glow.
class DrawingPanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr QPoint kCanvasOrigin = kCanvasOriginInPanel;

  // A line of the canvas, in canvas pixels, as wide as it was drawn.
  struct GlowLine {
    QPoint from;
    QPoint to;
    int width = 1;
  };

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

  // Shows `then`, a turtle that stands as the turtle stood at an earlier
  // moment, canvas and picture, in place of the turtle, until ShowPresent;
  // again after `then` has changed.
  void ShowMoment(Turtle& then);
  void ShowPresent();
  bool ShowingMoment() const { return moment_ != nullptr; }

  // Draws `lines` and the boxes `areas` over the canvas in a colour that
  // stands out, the canvas itself unchanged; empty lists end the glow.
  void SetGlow(std::vector<GlowLine> lines, std::vector<QRect> areas);
  bool Glowing() const { return !glowLines_.empty() || !glowAreas_.empty(); }

  // The history slider along the panel's bottom edge, over the canvas, so
  // that showing it leaves the panel's size, and so the home point and the
  // picture saved, as they are.
  HistoryBar* History() const { return history_; }
  // Shows it at the end of a run of `statements` statements of which the
  // first `complete` are in the history.
  void ShowHistory(quint64 statements, quint64 complete);
  void HideHistory();

  // The hover text for a canvas pixel, empty for none; asked only where the
  // turtle marker is not.
  void SetCanvasTip(std::function<QString(QPoint)> tipAt) { canvasTip_ = std::move(tipAt); }

 signals:
  // The mouse is over the canvas pixel `point`.
  void MouseOverCanvas(QPoint point);
  // A click of the left button, pressed and released on the canvas pixel
  // `point` without moving away.
  void CanvasClicked(QPoint point);
  void Resized(QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The turtle shown: the moment's or the turtle.
  Turtle& Shown() const { return moment_ ? *moment_ : turtle_; }
  // The turtle picture's place in the panel, empty while it is hidden.
  QRect TurtleRect() const;
  void RememberTurtle();
  // The glow's part of the panel.
  QRect GlowRect() const;
  void PaintGlow(QPainter& painter, const QRect& area) const;
  std::optional<QPoint> CanvasPointAt(QPointF position) const;
  void PlaceHistory();

  Turtle& turtle_;
  HistoryBar* history_;
  QRect shownTurtleRect_;
  quint64 shownSerial_ = 0;
  QPolygonF shownMarker_;
  Turtle* moment_ = nullptr;
  std::vector<GlowLine> glowLines_;
  std::vector<QRect> glowAreas_;
  // The glow's part of the canvas, and the band over it.
  QRect glowBounds_;
  QImage glowImage_;
  std::function<QString(QPoint)> canvasTip_;
  std::optional<QPoint> pressedAt_;
};

}  // namespace telvaro
