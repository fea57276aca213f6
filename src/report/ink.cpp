/*
 * Finds the ink in a picture, cuts it out with a margin and scores how alike two drawings are.
 * InkBounds gives the box that InkPart crops to and that the InkDrawing constructor measures its
 * points from. The constructor also stamps a small disc around each point into a bitmap, so
 * Similarity needs one lookup per ink pixel instead of a search for the nearest ink. It tries five
 * offsets and scores each in both directions.
 */
#include "report/ink.h"

#include <algorithm>
#include <array>

namespace telvaro {

// The mask drops the alpha byte, so only colour counts: 0x00FFFFFF is no ink, while 0x00000000 is.
bool IsInk(QRgb pixel) { return (pixel & 0xFFFFFFu) != 0xFFFFFFu; }

namespace {

QImage ToRgb32(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
             ? image
             : image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QRect InkBounds(const QImage& image, const QRect& area) {
  const QImage rgb = ToRgb32(image);
  const QRect scanned = area & rgb.rect();
  if (scanned.isEmpty()) return QRect();
  int left = rgb.width(), right = -1, top = rgb.height(), bottom = -1;
  for (int y = scanned.top(); y <= scanned.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    int first = scanned.left();
    while (first <= scanned.right() && !IsInk(row[first])) ++first;
    if (first > scanned.right()) continue;
    // This backward scan needs no lower bound: row[first] is ink and stops it at the latest.
    int last = scanned.right();
    while (!IsInk(row[last])) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage InkPart(const QImage& canvas, const QRect& drawn) {
  const QRect ink = InkBounds(canvas, drawn);
  if (ink.isEmpty()) {
    QImage blank(kEmptyDrawingSide, kEmptyDrawingSide, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
  }
  // Clipping to the canvas matters, as QImage::copy fills what lies outside the image with zero
  // pixels, which would not be white.
  return canvas.copy(ink.adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin) & canvas.rect());
}

InkDrawing::InkDrawing(const QImage& image) {
  const QImage rgb = ToRgb32(image);
  const QRect bounds = InkBounds(rgb);
  size_ = bounds.size();
  if (bounds.isEmpty()) return;
  for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = bounds.left(); x <= bounds.right(); ++x)
      if (IsInk(row[x])) points_.push_back({x - bounds.left(), y - bounds.top()});
  }
  // The border leaves room for the discs: with kNearInk 2, a single dot gets a 5 × 5 bitmap with
  // 13 cells set.
  grownWidth_ = size_.width() + 2 * kNearInk;
  grownHeight_ = size_.height() + 2 * kNearInk;
  grown_.assign(std::size_t(grownWidth_) * std::size_t(grownHeight_), 0);
  for (const QPoint& p : points_)
    for (int dy = -kNearInk; dy <= kNearInk; ++dy)
      for (int dx = -kNearInk; dx <= kNearInk; ++dx)
        if (dx * dx + dy * dy <= kNearInk * kNearInk)
          grown_[std::size_t(p.y() + dy + kNearInk) * std::size_t(grownWidth_) + std::size_t(p.x() + dx + kNearInk)] = 1;
}

bool InkDrawing::Near(int x, int y) const {
  x += kNearInk;
  y += kNearInk;
  if (x < 0 || y < 0 || x >= grownWidth_ || y >= grownHeight_) return false;
  return grown_[std::size_t(y) * std::size_t(grownWidth_) + std::size_t(x)] != 0;
}

// Divides by the number of points, so this drawing must have ink; Similarity returns early for
// empty ones.
double InkDrawing::ShareNear(const InkDrawing& other, QPoint offset) const {
  std::size_t near = 0;
  for (const QPoint& p : points_) near += other.Near(p.x() + offset.x(), p.y() + offset.y()) ? 1 : 0;
  return double(near) / double(points_.size());
}

int Similarity(const InkDrawing& a, const InkDrawing& b) {
  if (a.Empty() || b.Empty()) return a.Empty() && b.Empty() ? 100 : 0;
  // Negative when A is the larger. With A 10 wide and B 14, dw is 4: A moves by 4 to align the
  // right edges and by 2 for the centre.
  const int dw = b.size_.width() - a.size_.width();
  const int dh = b.size_.height() - a.size_.height();
  // Where A's frame lies in B's for each alignment of the bounding boxes.
  const std::array<QPoint, 5> offsets{QPoint(0, 0), QPoint(dw, 0), QPoint(0, dh), QPoint(dw, dh), QPoint(dw / 2, dh / 2)};
  double best = 0;
  for (const QPoint& offset : offsets)
    best = std::max(best, std::min(a.ShareNear(b, offset), b.ShareNear(a, -offset)));
  // The tiny addition undoes floating-point loss before the cut: 0.29 * 100.0 comes out just below
  // 29 and would score 28.
  return int(best * 100.0 + 1e-9);
}

}  // namespace telvaro
