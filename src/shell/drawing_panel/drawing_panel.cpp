#include "shell/drawing_panel/drawing_panel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "shell/drawing_panel/history_bar.h"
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

// The glow: a translucent band in a strong magenta, this much wider than the
// line on each side, so that the line shows through it in its own colour
// and the band is seen on white, on black and on every pen colour.
constexpr int kGlowHalo = 3;
const QColor kGlowColour(0xFF, 0x00, 0xC8, 0x96);
// Pens wider than this glow this wide, as the turtle draws them.
constexpr int kWidestGlow = 3 * kCanvasSize;
// A press and a release this far apart, in pixels, still make a click.
constexpr int kClickSlack = 3;

// Every pixel within `reach` pixels (across and along, a square) of a
// painted pixel of `image` takes the painted colour: a maximum over a
// window, row by row and then column by column.
void Widen(QImage& image, int reach) {
  const int width = image.width(), height = image.height();
  std::vector<quint32> line;
  const auto pass = [&](int count, int length, auto at) {
    line.resize(std::size_t(length));
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < length; ++j) line[std::size_t(j)] = at(i, j);
      for (int j = 0; j < length; ++j) {
        quint32 painted = 0;
        for (int k = std::max(0, j - reach); k <= std::min(length - 1, j + reach) && !painted; ++k)
          painted = line[std::size_t(k)];
        at(i, j) = painted;
      }
    }
  };
  auto* pixels = reinterpret_cast<quint32*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / 4;
  pass(height, width, [&](int y, int x) -> quint32& { return pixels[y * stride + x]; });
  pass(width, height, [&](int x, int y) -> quint32& { return pixels[y * stride + x]; });
}

}  // namespace

DrawingPanel::DrawingPanel(Turtle& turtle, QWidget* parent)
    : QFrame(parent), turtle_(turtle), history_(new HistoryBar(this)) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setMouseTracking(true);
  // Everything is painted here; no background fill is needed under the canvas.
  setAttribute(Qt::WA_OpaquePaintEvent);
  RememberTurtle();
}

QRect DrawingPanel::TurtleRect() const {
  const Turtle& shown = Shown();
  if (!shown.Visible()) return {};
  return QRect(shown.PictureTopLeftOnCanvas() + kCanvasOrigin, kPictureSizeInPanel);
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

void DrawingPanel::ShowMoment(Turtle& then) {
  moment_ = &then;
  shownMarker_ = TurtleMarker();
  update();
}

void DrawingPanel::ShowPresent() {
  if (!moment_) return;
  moment_ = nullptr;
  ShowAll();
}

void DrawingPanel::SetGlow(std::vector<GlowLine> lines, std::vector<QRect> areas) {
  if (!Glowing() && lines.empty() && areas.empty()) return;
  update(GlowRect());
  glowLines_ = std::move(lines);
  glowAreas_ = std::move(areas);
  glowBounds_ = QRect();
  for (const GlowLine& line : glowLines_) {
    const int reach = std::min(line.width, kWidestGlow) / 2 + kGlowHalo + 1;
    glowBounds_ |= QRect(line.from, line.to).normalized().adjusted(-reach, -reach, reach, reach);
  }
  for (const QRect& area : glowAreas_)
    glowBounds_ |= area.adjusted(-kGlowHalo - 1, -kGlowHalo - 1, kGlowHalo + 1, kGlowHalo + 1);
  glowBounds_ &= QRect(0, 0, kCanvasSize, kCanvasSize);
  // The band is drawn opaque once and laid over the canvas translucent:
  // where glowing lines cross it is no darker than along them, and a
  // statement of a long repeat costs one picture per repaint, not its lines.
  glowImage_ = QImage();
  if (!glowBounds_.isEmpty()) {
    // The lines as they were drawn, then widened by the halo: a statement of
    // a long repeat glows in a few milliseconds where drawing each of its
    // lines with a wide pen took a good part of a second.
    glowImage_ = QImage(glowBounds_.size(), QImage::Format_ARGB32_Premultiplied);
    glowImage_.fill(Qt::transparent);
    {
      QPainter band(&glowImage_);
      band.translate(-glowBounds_.topLeft());
      const QColor opaque(kGlowColour.rgb());
      for (const GlowLine& line : glowLines_) {
        band.setPen(QPen(opaque, std::clamp(line.width, 1, kWidestGlow), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (line.from == line.to)
          band.drawPoint(line.from);
        else
          band.drawLine(line.from, line.to);
      }
      for (const QRect& area : glowAreas_) band.fillRect(area, opaque);
    }
    Widen(glowImage_, kGlowHalo);
  }
  update(GlowRect());
}

QRect DrawingPanel::GlowRect() const { return glowBounds_.translated(kCanvasOrigin) & rect(); }

void DrawingPanel::PaintGlow(QPainter& painter, const QRect& area) const {
  const QRect part = GlowRect() & area;
  if (glowImage_.isNull() || part.isEmpty()) return;
  painter.save();
  painter.setOpacity(kGlowColour.alphaF());
  painter.drawImage(part, glowImage_, part.translated(-kCanvasOrigin - glowBounds_.topLeft()));
  painter.restore();
}

QPolygonF DrawingPanel::TurtleMarker() const {
  const Turtle& shown = Shown();
  if (!shown.Visible()) return {};
  const QRectF visible = contentsRect();
  const QPointF turtle = QPointF(shown.TurtlePoint()) + QPointF(kCanvasOrigin);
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
  Turtle& shown = Shown();
  const QImage& canvas = shown.Canvas();
  const QRect canvasOnPanel(kCanvasOrigin, canvas.size());
  const QRect part = area & canvasOnPanel;
  if (!part.isEmpty()) painter.drawImage(part, canvas, part.translated(-kCanvasOrigin));
  PaintGlow(painter, area);
  const QRect turtleRect = TurtleRect();
  if (turtleRect.intersects(area))
    painter.drawImage(turtleRect.topLeft(), shown.TurtlePicture());
  const QPolygonF marker = TurtleMarker();
  if (MarkerRect(marker).intersects(area)) PaintMarker(painter, marker);
  drawFrame(&painter);
}

std::optional<QPoint> DrawingPanel::CanvasPointAt(QPointF position) const {
  const QPoint point = position.toPoint() - kCanvasOrigin;
  if (!QRect(0, 0, kCanvasSize, kCanvasSize).contains(point)) return std::nullopt;
  return point;
}

void DrawingPanel::mouseMoveEvent(QMouseEvent* event) {
  if (const std::optional<QPoint> point = CanvasPointAt(event->position())) emit MouseOverCanvas(*point);
  QFrame::mouseMoveEvent(event);
}

void DrawingPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressedAt_ = CanvasPointAt(event->position());
  QFrame::mousePressEvent(event);
}

void DrawingPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pressedAt_) {
    const QPoint pressed = *pressedAt_;
    pressedAt_.reset();
    const std::optional<QPoint> released = CanvasPointAt(event->position());
    if (released && (*released - pressed).manhattanLength() <= kClickSlack) emit CanvasClicked(pressed);
  }
  QFrame::mouseReleaseEvent(event);
}

void DrawingPanel::ShowHistory(quint64 statements, quint64 complete) {
  history_->Begin(statements, complete);
  PlaceHistory();
}

void DrawingPanel::HideHistory() { history_->End(); }

void DrawingPanel::PlaceHistory() {
  const QRect inside = contentsRect();
  const int height =
      history_->hasHeightForWidth() ? history_->heightForWidth(inside.width()) : history_->sizeHint().height();
  history_->setGeometry(inside.left(), inside.bottom() + 1 - height, inside.width(), height);
}

void DrawingPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  PlaceHistory();
  // A resize repaints the whole panel, the marker's new place with it.
  shownMarker_ = TurtleMarker();
  emit Resized(event->size());
}

bool DrawingPanel::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QFrame::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QRect markerRect = MarkerRect(shownMarker_);
  if (markerRect.contains(help->pos())) {
    const QPoint point = Shown().TurtlePoint();
    QToolTip::showText(help->globalPos(), QStringLiteral("X: %1, Y: %2").arg(point.x()).arg(point.y()), this,
                       markerRect);
    return true;
  }
  const std::optional<QPoint> point = CanvasPointAt(help->pos());
  const QString tip = point && canvasTip_ ? canvasTip_(*point) : QString();
  if (!tip.isEmpty()) {
    // The tip goes once the pointer leaves the few pixels it was asked for.
    QToolTip::showText(help->globalPos(), tip, this,
                       QRect(help->pos(), QSize()).adjusted(-kClickSlack, -kClickSlack, kClickSlack, kClickSlack));
  } else {
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

}  // namespace telvaro
