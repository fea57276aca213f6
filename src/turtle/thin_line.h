#pragma once

#include <QPoint>
#include <QtGlobal>

namespace telvaro {

// 32-bit pixels of an image, `stride` pixels from one row to the next.
struct PixelRows {
  quint32* pixels;
  qsizetype stride;
  int width;
  int height;
};

// Sets the pixels of the line from (x1, y1) to (x2, y2) to `argb`, exactly
// those Qt's raster engine sets for a one-pixel pen with round or square
// caps, without antialiasing, drawn on its own with an opaque colour (Qt's
// cosmetic stroker: the ends are clipped to the image widened by a pixel,
// then the line is stepped in 26.6 fixed point along its longer axis, half a
// pixel longer at either end). A line whose ends are the same point sets the
// nearest pixel. Pixels outside the image are left out.
void DrawThinLine(const PixelRows& image, double x1, double y1, double x2, double y2, quint32 argb);
// The same for a line between whole coordinates, as the turtle's lines are:
// near the image nothing is cut and the 26.6 values are exact, so it steps
// at once.
void DrawThinLine(const PixelRows& image, QPoint from, QPoint to, quint32 argb);

}  // namespace telvaro
