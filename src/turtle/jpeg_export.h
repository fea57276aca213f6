#pragma once

#include <QImage>
#include <QString>

namespace telvaro {

// Encodes `image` as a baseline JPEG with the encoder's default settings
// (quality 75) and writes it to `path`, replacing an existing file only when
// the whole file could be written. On failure returns false and, when
// `error` is given, puts the reason there.
bool SaveJpeg(const QImage& image, const QString& path, QString* error);

}  // namespace telvaro
