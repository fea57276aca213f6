#include "turtle/png_export.h"

#include <QBuffer>

#include "files/checked_file.h"

namespace telvaro {

std::optional<QByteArray> EncodePng(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  return png;
}

bool SavePng(const QImage& image, const QString& path, QString* error) {
  const std::optional<QByteArray> png = EncodePng(image);
  if (!png) {
    if (error) *error = QStringLiteral("PNG encoding failed");
    return false;
  }
  return WriteFileChecked(path, *png, error);
}

}  // namespace telvaro
