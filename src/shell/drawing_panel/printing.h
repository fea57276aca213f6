#pragma once

#include <QImage>

class QPrinter;

namespace telvaro {

// Whole printer dots per canvas pixel, truncated: 600 dpi over a 96 ppi
// screen gives 6, so the drawing keeps about its size on the screen.
int PrintScale(int printerDpi, int screenPpi);

// Prints the whole canvas on one landscape page titled "Qrafik", scaled by
// the whole factors of PrintScale from the printable area's top-left corner;
// what lies beyond the page is cut off. Returns false when the print job
// cannot begin.
bool PrintDrawing(QPrinter& printer, const QImage& canvas, int screenPpi);

}  // namespace telvaro
