#include "shell/runs/glide_view.h"

#include <QLineF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "shell/drawing_panel/drawing_panel.h"
#include "turtle/clip.h"
#include "turtle/picture.h"
#include "turtle/turtle.h"

namespace telvaro {
namespace {


// Turtle points may lie anywhere in 32 bits; the view only cares where they
// meet the panel, and QRect arithmetic must not overflow.
constexpr int kFar = 1 << 20;

QPoint Bounded(QPoint p) {
  return {std::clamp(p.x(), -kFar, kFar), std::clamp(p.y(), -kFar, kFar)};
}

// The turtle picture's place in the panel for a turtle point: the point is
// read as a point of the panel, as the panel itself places the picture.
QRect PictureRect(QPoint turtlePoint) { return QRect(Bounded(turtlePoint) - kPictureOffsetInPanel, kPictureSizeInPanel); }

// The same picture the turtle shows at this angle.
QImage TurnedPicture(long double angle) {
  Picture turned = TurtleTemplate();
  RotatePicture(turned, angle);
  return turned.ToImage();
}

}  // namespace

GlideView::GlideView(DrawingPanel& panel) : QWidget(&panel), panel_(panel) {
  setObjectName(QStringLiteral("glideView"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void GlideView::Begin(const Glide& glide, const QImage& before, QPoint beforeOrigin) {
  glide_ = glide;
  before_ = &before;
  beforeOrigin_ = beforeOrigin;
  active_ = true;
  progress_ = 0;
  QRect area = glide.changed.translated(DrawingPanel::kCanvasOrigin);
  if (glide.visibleBefore) area |= PictureRect(glide.from);
  if (glide.visibleAfter) area |= PictureRect(glide.to);
  // The turtle travels between its two places.
  if (glide.kind == Glide::Kind::Move && glide.visibleBefore) area |= PictureRect(glide.from) | PictureRect(glide.to);
  area &= panel_.contentsRect();
  if (area.isEmpty()) {
    hide();
    return;
  }
  setGeometry(area);
  show();
  raise();
  update();
}

void GlideView::SetProgress(double progress) {
  progress = std::clamp(progress, 0.0, 1.0);
  if (!active_ || progress == progress_) return;
  progress_ = progress;
  if (glide_.kind != Glide::Kind::Hold) update();
}

void GlideView::End() {
  active_ = false;
  before_ = nullptr;
  hide();
}

QPointF GlideView::TurtlePointNow() const {
  const QPointF from(glide_.from);
  if (glide_.kind != Glide::Kind::Move) return from;
  return from + (QPointF(glide_.to) - from) * progress_;
}

long double GlideView::AngleNow() const {
  if (glide_.kind != Glide::Kind::Turn) return glide_.fromAngle;
  return glide_.fromAngle + (glide_.toAngle - glide_.fromAngle) * progress_;
}

void GlideView::paintEvent(QPaintEvent* event) {
  if (!before_) return;
  QPainter painter(this);
  // Everything below is in the panel's coordinates.
  painter.translate(-pos());
  const QRect area = event->rect().translated(pos());
  painter.fillRect(area, panel_.palette().color(QPalette::Window));
  const QRect beforeOnPanel(beforeOrigin_ + DrawingPanel::kCanvasOrigin, before_->size());
  const QRect part = area & beforeOnPanel;
  if (!part.isEmpty()) painter.drawImage(part, *before_, part.translated(-beforeOnPanel.topLeft()));

  if (glide_.pen && glide_.kind == Glide::Kind::Move && progress_ > 0) {
    const QPointF from(glide_.lineFrom);
    const QPointF end = from + (QPointF(glide_.to) - from) * progress_;
    Segment line{from.x(), from.y(), end.x(), end.y()};
    // Only the part that can show is handed to the painter: a move may be
    // billions of pixels long.
    const double reach = glide_.pen->widthF() / 2 + 2;
    const QRectF visible = QRectF(area.translated(-DrawingPanel::kCanvasOrigin)).adjusted(-reach, -reach, reach, reach);
    if (ClipSegment(line, visible.left(), visible.right(), visible.top(), visible.bottom())) {
      painter.save();
      painter.translate(DrawingPanel::kCanvasOrigin);
      painter.setClipRect(part.translated(-DrawingPanel::kCanvasOrigin));
      painter.setPen(*glide_.pen);
      painter.drawLine(QLineF(line.x0, line.y0, line.x1, line.y1));
      painter.restore();
    }
  }

  if (!glide_.visibleBefore) return;
  const QPointF point = TurtlePointNow();
  if (std::abs(point.x()) > kFar || std::abs(point.y()) > kFar) return;
  const QPoint topLeft = point.toPoint() - kPictureOffsetInPanel;
  if (!QRect(topLeft, kPictureSizeInPanel).intersects(area)) return;
  const long double angle = AngleNow();
  if (turnedAngle_ != angle) {
    turnedPicture_ = TurnedPicture(angle);
    turnedAngle_ = angle;
  }
  painter.drawImage(topLeft, turnedPicture_);
}

}  // namespace telvaro
