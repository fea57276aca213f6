/*
 * Prints an image by giving each canvas pixel a whole number of printer dots, worked out
 * separately for the two axes.
 */
#include "shell/drawing_panel/printing.h"

#include <QPainter>
#include <QPrinter>

namespace telvaro {

// A printer coarser than the screen gives 0, as in 72 / 96.
int PrintScale(int printerDpi, int screenPpi) { return screenPpi > 0 ? printerDpi / screenPpi : 0; }

bool PrintDrawing(QPrinter& printer, const QImage& canvas, int screenPpi) {
  // These settings belong before begin(), which starts the job.
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(QStringLiteral("Qrafik"));
  printer.setFullPage(false);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const int fx = PrintScale(printer.logicalDpiX(), screenPpi);
  const int fy = PrintScale(printer.logicalDpiY(), screenPpi);
  if (fx > 0 && fy > 0) painter.drawImage(QRect(0, 0, fx * canvas.width(), fy * canvas.height()), canvas);
  painter.end();
  return true;
}

}  // namespace telvaro
