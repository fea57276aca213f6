#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace telvaro {

// `image` as a PNG file's bytes, lossless; nothing when encoding fails.
std::optional<QByteArray> EncodePng(const QImage& image);

// Encodes `image` as PNG and writes it to `path` through the checked writer,
// replacing an existing file only when the whole file could be written. On
// failure returns false and, when `error` is given, puts the reason there.
bool SavePng(const QImage& image, const QString& path, QString* error);

}  // namespace telvaro
