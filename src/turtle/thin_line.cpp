#include "turtle/thin_line.h"

#include <QPointF>

#include <cstdlib>
#include <utility>

namespace telvaro {
namespace {

// 26.6 fixed point, truncated toward zero as Qt converts.
int Fixed26Dot6(double v) { return int(v * 64.); }

// The 16.16 quotient of two 26.6 values, truncated toward zero.
int Ratio16Dot16(int numerator, int denominator) {
  if (std::abs(numerator) > 0x7fff) return int((qint64(numerator) << 16) / denominator);
  return (numerator << 16) / denominator;
}

void SetPixel(const PixelRows& image, int x, int y, quint32 argb) {
  if (x < 0 || x >= image.width || y < 0 || y >= image.height) return;
  image.pixels[y * image.stride + x] = argb;
}

// Cuts the line to [lo, hiX] x [lo, hiY] one end and one axis at a time, in
// the order and arithmetic Qt uses, as the rounding of the cut ends decides
// which pixels are set. False when nothing of the line is left.
bool ClipToBounds(double& x1, double& y1, double& x2, double& y2, double lo, double hiX, double hiY) {
  if (x1 < lo) {
    if (x2 <= lo) return false;
    y1 += (y2 - y1) / (x2 - x1) * (lo - x1);
    x1 = lo;
  } else if (x1 > hiX) {
    if (x2 >= hiX) return false;
    y1 += (y2 - y1) / (x2 - x1) * (hiX - x1);
    x1 = hiX;
  }
  if (x2 < lo) {
    y2 += (y2 - y1) / (x2 - x1) * (lo - x2);
    x2 = lo;
  } else if (x2 > hiX) {
    y2 += (y2 - y1) / (x2 - x1) * (hiX - x2);
    x2 = hiX;
  }
  if (y1 < lo) {
    if (y2 <= lo) return false;
    x1 += (x2 - x1) / (y2 - y1) * (lo - y1);
    y1 = lo;
  } else if (y1 > hiY) {
    if (y2 >= hiY) return false;
    x1 += (x2 - x1) / (y2 - y1) * (hiY - y1);
    y1 = hiY;
  }
  if (y2 < lo) {
    x2 += (x2 - x1) / (y2 - y1) * (lo - y2);
    y2 = lo;
  } else if (y2 > hiY) {
    x2 += (x2 - x1) / (y2 - y1) * (hiY - y2);
    y2 = hiY;
  }
  return true;
}

// Steps along the major axis (`major` in 26.6 from `a1` to `a2`) and sets
// one pixel per step at the minor coordinate `b1` + slope, both ends pushed
// out by half a pixel. `setPixel(major, minor)`.
template <typename SetAt>
void Step(int a1, int b1, int a2, int b2, SetAt setAt) {
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int slope = Ratio16Dot16(b2 - b1, a2 - a1);
  int minor = (b1 << 10) - (slope >> 1);
  a1 -= 32;
  a2 += 32;
  int major = (a1 + 32) >> 6;
  const int majorEnd = (a2 + 32) >> 6;
  if (major == majorEnd) return;
  minor += (((major << 6) + (slope > 0 ? 32 : 0) - a1) * slope) >> 6;
  do {
    setAt(major, minor >> 16);
    minor += slope;
  } while (++major < majorEnd);
}

// Steps the line from (fx1, fy1) to (fx2, fy2), in 26.6, along its longer
// axis.
void StepLine(const PixelRows& image, int fx1, int fy1, int fx2, int fy2, quint32 argb) {
  if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1)) {
    Step(fy1, fx1, fy2, fx2, [&](int y, int x) { SetPixel(image, x, y, argb); });
  } else if (fx1 != fx2) {
    Step(fx1, fy1, fx2, fy2, [&](int x, int y) { SetPixel(image, x, y, argb); });
  }
}

}  // namespace

void DrawThinLine(const PixelRows& image, double x1, double y1, double x2, double y2, quint32 argb) {
  if (QPointF(x1, y1) == QPointF(x2, y2)) {
    SetPixel(image, qRound(x1), qRound(y1), argb);
    return;
  }
  if (!ClipToBounds(x1, y1, x2, y2, -1, image.width + 1, image.height + 1)) return;
  StepLine(image, Fixed26Dot6(x1), Fixed26Dot6(y1), Fixed26Dot6(x2), Fixed26Dot6(y2), argb);
}

void DrawThinLine(const PixelRows& image, QPoint from, QPoint to, quint32 argb) {
  // The bounds the other form cuts to, which leaves such ends as they are.
  const auto uncut = [&image](QPoint p) {
    return p.x() >= -1 && p.x() <= image.width + 1 && p.y() >= -1 && p.y() <= image.height + 1;
  };
  const auto inside = [&image](QPoint p) {
    return p.x() >= 0 && p.x() < image.width && p.y() >= 0 && p.y() < image.height;
  };
  if (from == to) {
    SetPixel(image, from.x(), from.y(), argb);
  } else if (inside(from) && inside(to)) {
    // The pixels of a line between whole points lie between its ends, here
    // all of them in the image.
    const auto set = [&image, argb](int x, int y) { image.pixels[y * image.stride + x] = argb; };
    if (std::abs(to.x() - from.x()) < std::abs(to.y() - from.y())) {
      Step(from.y() * 64, from.x() * 64, to.y() * 64, to.x() * 64, [&set](int y, int x) { set(x, y); });
    } else {
      Step(from.x() * 64, from.y() * 64, to.x() * 64, to.y() * 64, set);
    }
  } else if (uncut(from) && uncut(to)) {
    StepLine(image, from.x() * 64, from.y() * 64, to.x() * 64, to.y() * 64, argb);
  } else {
    DrawThinLine(image, from.x(), from.y(), to.x(), to.y(), argb);
  }
}

}  // namespace telvaro
