#include "turtle/png_export.h"

#include "files/checked_file.h"
#include "turtle/picture.h"

namespace telvaro {

// Through libpng directly: QImage::save first looks for image format
// plugins, which costs a class report's every run more than the encoding.
std::optional<QByteArray> EncodePng(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  try {
    return EncodePng(PictureOf(image));
  } catch (const PictureError&) {
    return std::nullopt;
  }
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
