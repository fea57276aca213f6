#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

namespace telvaro::test {

inline QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & RGB_MASK; }

inline constexpr QRgb kWhite = 0xFFFFFF;

// The smallest rectangle holding every pixel of `area` that is not white;
// null when there is none.
inline QRect InkBox(const QImage& image, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((line[x] & RGB_MASK) != kWhite) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

}  // namespace telvaro::test
