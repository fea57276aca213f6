#include "shell/drawing_panel/drawing_panel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "turtle/turtle.h"

namespace telvaro {
namespace {

// The turtle marker: an arrow head about 18 pixels long, its centre this far
// inside the panel's edge. Bright red-orange with a dark outline and a white
// halo, so that it stands out on white, on black and on every pen colour.
constexpr qreal kMarkerInset = 12;
constexpr qreal kMarkerHalfLength = 9;
constexpr qreal kMarkerHalfWidth = 7;
constexpr qreal kMarkerHalo = 4;
constexpr QRgb kMarkerFill = 0xFF4A1C;
constexpr QRgb kMarkerOutline = 0x3A0A00;

QRect MarkerRect(const QPolygonF& marker) {
  if (marker.isEmpty()) return {};
  const int margin = int(std::ceil(kMarkerHalo / 2)) + 1;
  return marker.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

void PaintMarker(QPainter& painter, const QPolygonF& marker) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, kMarkerHalo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolygon(marker);
  painter.setBrush(QColor(kMarkerFill));
  painter.setPen(QPen(QColor(kMarkerOutline), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolygon(marker);
  painter.restore();
}

}  // namespace

DrawingPanel::DrawingPanel(Turtle& turtle, QWidget* parent) : QFrame(parent), turtle_(turtle) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setMouseTracking(true);
  // Everything is painted here; no background fill is needed under the canvas.
  setAttribute(Qt::WA_OpaquePaintEvent);
  RememberTurtle();
}

QRect DrawingPanel::TurtleRect() const {
  if (!turtle_.Visible()) return {};
  return QRect(turtle_.PictureTopLeftOnCanvas() + kCanvasOrigin, kPictureSizeInPanel);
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
    update(shownTurtleRect_);
    update(now);
    RememberTurtle();
  }
  const QPolygonF marker = TurtleMarker();
  if (marker != shownMarker_) {
    update(MarkerRect(shownMarker_));
    update(MarkerRect(marker));
    shownMarker_ = marker;
  }
}

void DrawingPanel::ShowAll() {
  turtle_.TakeDirtyRect();
  RememberTurtle();
  shownMarker_ = TurtleMarker();
  update();
}

QPolygonF DrawingPanel::TurtleMarker() const {
  if (!turtle_.Visible()) return {};
  const QRectF visible = contentsRect();
  const QPointF turtle = QPointF(turtle_.TurtlePoint()) + QPointF(kCanvasOrigin);
  const bool inside = turtle.x() >= visible.left() && turtle.x() < visible.right() && turtle.y() >= visible.top() &&
                      turtle.y() < visible.bottom();
  if (inside || visible.width() < 2 * kMarkerInset || visible.height() < 2 * kMarkerInset) return {};
  const QPointF centre(std::clamp(turtle.x(), visible.left() + kMarkerInset, visible.right() - kMarkerInset),
                       std::clamp(turtle.y(), visible.top() + kMarkerInset, visible.bottom() - kMarkerInset));
  const QPointF towards = turtle - centre;
  const QPointF along = towards / std::hypot(towards.x(), towards.y());
  const QPointF across(-along.y(), along.x());
  const QPointF back = centre - along * kMarkerHalfLength;
  return QPolygonF{{centre + along * kMarkerHalfLength, back + across * kMarkerHalfWidth,
                    centre - along * (kMarkerHalfLength / 2), back - across * kMarkerHalfWidth}};
}

void DrawingPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, palette().color(QPalette::Window));
  const QRect canvasOnPanel(kCanvasOrigin, turtle_.Canvas().size());
  const QRect part = area & canvasOnPanel;
  if (!part.isEmpty()) painter.drawImage(part, turtle_.Canvas(), part.translated(-kCanvasOrigin));
  const QRect turtleRect = TurtleRect();
  if (turtleRect.intersects(area)) painter.drawImage(turtleRect.topLeft(), turtle_.TurtlePicture());
  const QPolygonF marker = TurtleMarker();
  if (MarkerRect(marker).intersects(area)) PaintMarker(painter, marker);
  drawFrame(&painter);
}

void DrawingPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint() - kCanvasOrigin;
  if (QRect(QPoint(0, 0), turtle_.Canvas().size()).contains(point)) emit MouseOverCanvas(point);
  QFrame::mouseMoveEvent(event);
}

void DrawingPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // A resize repaints the whole panel, the marker's new place with it.
  shownMarker_ = TurtleMarker();
  emit Resized(event->size());
}

bool DrawingPanel::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QFrame::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QRect markerRect = MarkerRect(shownMarker_);
  if (markerRect.contains(help->pos())) {
    const QPoint point = turtle_.TurtlePoint();
    QToolTip::showText(help->globalPos(), QStringLiteral("X: %1, Y: %2").arg(point.x()).arg(point.y()), this,
                       markerRect);
  } else {
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

}  // namespace telvaro
