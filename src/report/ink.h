#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace telvaro {

// Ink is every pixel of a drawing that is not the canvas's white.
bool IsInk(QRgb pixel);

// The smallest rectangle that holds all ink of `image` within `area`; empty
// when there is none.
QRect InkBounds(const QImage& image, const QRect& area);
inline QRect InkBounds(const QImage& image) { return InkBounds(image, image.rect()); }

// The part of a canvas that holds ink, with a margin of white around it (as
// far as the canvas reaches), so that a report shows a drawing at a size
// that fits it instead of as a speck on 2000 × 2000 pixels. A canvas without
// ink gives a small white picture, so that every drawing is a picture. Ink
// is looked for only within `drawn`, the part a run may have drawn on, as
// scanning the whole canvas would cost a short run a third of its time.
QImage InkPart(const QImage& canvas, const QRect& drawn);
inline QImage InkPart(const QImage& canvas) { return InkPart(canvas, canvas.rect()); }
inline constexpr int kInkMargin = 10;
inline constexpr int kEmptyDrawingSide = 2 * kInkMargin;

// How alike two drawings are, 0 to 100: the share of the ink pixels of each
// that lie within kNearInk pixels of ink in the other, and of the two shares
// the smaller, so that a drawing with extra lines and one with lines missing
// both score below 100. Where a drawing stands on the canvas does not count:
// the two are laid on each other with their ink's bounding boxes aligned at
// the top left corner, the other three corners or the centre, and the best
// of those five places counts, so a pupil who started elsewhere, or whose
// extra line widens the drawing on one side, is compared fairly. Rounded
// down, so that 100 means every ink pixel is near ink. Two empty drawings
// are alike (100); an empty and an inked one are not (0).
class InkDrawing;
int Similarity(const InkDrawing& a, const InkDrawing& b);
inline constexpr int kNearInk = 2;

// A drawing's ink as Similarity reads it, made once for a drawing that is
// compared many times (a model). Its points are relative to the ink's
// bounding box; the grown ink is a bitmap of every point within kNearInk of
// ink, whose cell (x + kNearInk, y + kNearInk) is the point (x, y).
class InkDrawing {
 public:
  explicit InkDrawing(const QImage& image);
  bool Empty() const { return points_.empty(); }

 private:
  friend int Similarity(const InkDrawing& a, const InkDrawing& b);
  bool Near(int x, int y) const;
  // The share of this drawing's ink near `other`'s, with this drawing's
  // frame moved by `offset` into the other's.
  double ShareNear(const InkDrawing& other, QPoint offset) const;

  QSize size_;
  std::vector<QPoint> points_;
  int grownWidth_ = 0;
  int grownHeight_ = 0;
  std::vector<std::uint8_t> grown_;
};

}  // namespace telvaro
