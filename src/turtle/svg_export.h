#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include "turtle/drawing_record.h"

namespace telvaro {

// The recorded run's drawing as an SVG picture of `area` of the canvas, in
// canvas coordinates: every line with its pen's colour and width, every text
// in the turtle's font family and pixel size. It starts after the run's last
// clean, on white; a run that does not clean draws over the canvas it
// started from, which comes first as a PNG image when it was not white.
QByteArray DrawingSvg(const DrawingRecord& record, QRect area);

// Writes DrawingSvg to `path` through the checked writer. On failure returns
// false and, when `error` is given, puts the reason there.
bool SaveSvg(const DrawingRecord& record, QRect area, const QString& path, QString* error);

}  // namespace telvaro
