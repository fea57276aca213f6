#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace telvaro {

// An 8-bit-per-sample raster as PNG names its kinds: colour type 2 (R, G, B)
// or 6 (R, G, B, A; 0 transparent, 255 opaque). Other colour types can be
// held, so that rotation can refuse them.
struct Picture {
  static constexpr int kGrey = 0;
  static constexpr int kRgb = 2;
  static constexpr int kPalette = 3;
  static constexpr int kGreyAlpha = 4;
  static constexpr int kRgbAlpha = 6;

  int width = 0;
  int height = 0;
  int colorType = kRgbAlpha;
  std::vector<std::uint8_t> samples;  // row by row, samplesPerPixel per pixel

  int SamplesPerPixel() const;
  std::uint8_t& At(int x, int y, int sample) { return samples[(std::size_t(y) * width + x) * SamplesPerPixel() + sample]; }
  std::uint8_t At(int x, int y, int sample) const { return samples[(std::size_t(y) * width + x) * SamplesPerPixel() + sample]; }
  // Format_ARGB32 (not premultiplied) for colour type 6, Format_RGB32 for 2.
  QImage ToImage() const;
};

// The samples of an image: colour type 6 where it has an alpha channel,
// else 2.
Picture PictureOf(const QImage& image);

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes PNG data with libpng; throws PictureError on bad data. Keeps the
// colour type of the file (8 bits per sample are required).
Picture DecodePng(const QByteArray& data);
// Encodes colour type 2 or 6 as PNG.
QByteArray EncodePng(const Picture& picture);

// 0 ... 255: larger values give 255, smaller give 0.
int ClampByte(int value);
// Replaces `picture` by a 60 x 60 copy turned clockwise by `angle` degrees
// about its centre, sampled bilinearly. Throws PictureError with "Only RGB
// and RGBA pictures are supported" for other colour types.
void RotatePicture(Picture& picture, long double angle);

// The 60 x 60 turtle template, head up, compiled into the program.
const Picture& TurtleTemplate();

}  // namespace telvaro
