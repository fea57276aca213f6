#include "turtle/picture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <utility>

namespace telvaro {

namespace {

// Turned pictures keep this size whatever the source, so the turtle keeps its
// place on the screen.
constexpr int kTurnedSize = 60;
constexpr char kUnsupportedKind[] = "Only RGB and RGBA pictures are supported";
// Bounds for pictures read from data: far above any picture this program
// uses, low enough that a forged header cannot ask for gigabytes.
constexpr png_uint_32 kLargestSide = 4096;

// State that libpng's callbacks reach through their user pointer. Trivially
// destructible, because libpng leaves the frames that use it by longjmp.
struct PngIo {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  std::vector<std::uint8_t>* output = nullptr;
  char message[256] = {};
};

PngIo& IoOf(png_structp png) { return *static_cast<PngIo*>(png_get_error_ptr(png)); }

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  std::snprintf(IoOf(png).message, sizeof IoOf(png).message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, std::size_t count) {
  PngIo& io = IoOf(png);
  if (count > io.size - io.position) png_error(png, "PNG data ends too early");
  std::memcpy(out, io.data + io.position, count);
  io.position += count;
}

void WriteToMemory(png_structp png, png_bytep data, std::size_t count) {
  bool full = false;
  try {
    IoOf(png).output->insert(IoOf(png).output->end(), data, data + count);
  } catch (const std::bad_alloc&) {
    full = true;
  }
  if (full) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// Owns the libpng structures, so they are released also when an exception
// leaves DecodePng or EncodePng.
class ReadStructs {
 public:
  explicit ReadStructs(PngIo& io)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnPngError, OnPngWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {
    if (!info_) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw PictureError("out of memory");
    }
  }
  ~ReadStructs() { png_destroy_read_struct(&png_, &info_, nullptr); }
  ReadStructs(const ReadStructs&) = delete;
  ReadStructs& operator=(const ReadStructs&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

class WriteStructs {
 public:
  explicit WriteStructs(PngIo& io)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnPngError, OnPngWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {
    if (!info_) {
      png_destroy_write_struct(&png_, nullptr);
      throw PictureError("out of memory");
    }
  }
  ~WriteStructs() { png_destroy_write_struct(&png_, &info_); }
  WriteStructs(const WriteStructs&) = delete;
  WriteStructs& operator=(const WriteStructs&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// Returns false with the reason in the io message. libpng leaves this frame
// by longjmp on bad data, so it holds only trivially destructible locals and
// writes its results into `out`, which lives in the caller's frame.
bool ReadPicture(png_structp png, png_infop info, Picture& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kLargestSide, kLargestSide);
  png_set_read_fn(png, png_get_error_ptr(png), ReadFromMemory);
  png_read_info(png, info);
  if (png_get_bit_depth(png, info) != 8) png_error(png, "only 8 bits per sample are supported");
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out.width = int(png_get_image_width(png, info));
  out.height = int(png_get_image_height(png, info));
  out.colorType = png_get_color_type(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != std::size_t(out.width) * out.SamplesPerPixel()) png_error(png, "unexpected row size");
  out.samples.assign(rowBytes * out.height, 0);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < out.height; ++y) png_read_row(png, out.samples.data() + rowBytes * y, nullptr);
  }
  png_read_end(png, nullptr);
  return true;
}

// Same contract as ReadPicture, for writing.
bool WritePicture(png_structp png, png_infop info, const Picture& picture) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, png_get_error_ptr(png), WriteToMemory, FlushNothing);
  // Drawings are long runs of one colour: unfiltered rows compressed as runs
  // give a smaller file than the default (every filter tried on every row,
  // then a general search for matches) for a fifth of the work.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_strategy(png, Z_RLE);
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, picture.colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t rowBytes = std::size_t(picture.width) * picture.SamplesPerPixel();
  for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.samples.data() + rowBytes * y);
  png_write_end(png, nullptr);
  return true;
}

void RequireRgbKind(const Picture& picture) {
  if (picture.colorType != Picture::kRgb && picture.colorType != Picture::kRgbAlpha) {
    throw PictureError(kUnsupportedKind);
  }
}

// One sample of the turned picture from the nearest source pixel a, its
// right neighbour b, the one below e and the one below right f, weighted by
// the signed offsets fx and fy. The neighbours stay right and below also for
// negative offsets, which then extrapolate; ClampByte keeps the result a byte.
std::uint8_t Interpolate(long double a, long double b, long double e, long double f, long double fx,
                         long double fy) {
  const long double top = (b - a) * fx + a;
  const long double bottom = (f - e) * fx + e;
  return std::uint8_t(ClampByte(int(std::rint((bottom - top) * fy + top))));
}

int ClampIndex(long long value, int size) { return int(std::clamp<long long>(value, 0, size - 1)); }

}  // namespace

int Picture::SamplesPerPixel() const {
  switch (colorType) {
    case kRgb: return 3;
    case kGreyAlpha: return 2;
    case kRgbAlpha: return 4;
    default: return 1;  // grey, palette index
  }
}

QImage Picture::ToImage() const {
  RequireRgbKind(*this);
  const bool alpha = colorType == kRgbAlpha;
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      line[x] = qRgba(At(x, y, 0), At(x, y, 1), At(x, y, 2), alpha ? At(x, y, 3) : 255);
    }
  }
  return image;
}

Picture PictureOf(const QImage& image) {
  const bool alpha = image.hasAlphaChannel();
  const QImage argb = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  Picture picture;
  picture.width = argb.width();
  picture.height = argb.height();
  picture.colorType = alpha ? Picture::kRgbAlpha : Picture::kRgb;
  picture.samples.resize(std::size_t(picture.width) * picture.height * picture.SamplesPerPixel());
  std::uint8_t* out = picture.samples.data();
  for (int y = 0; y < picture.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < picture.width; ++x) {
      *out++ = std::uint8_t(qRed(line[x]));
      *out++ = std::uint8_t(qGreen(line[x]));
      *out++ = std::uint8_t(qBlue(line[x]));
      if (alpha) *out++ = std::uint8_t(qAlpha(line[x]));
    }
  }
  return picture;
}

Picture DecodePng(const QByteArray& data) {
  PngIo io;
  io.data = reinterpret_cast<const unsigned char*>(data.constData());
  io.size = std::size_t(data.size());
  ReadStructs structs(io);
  Picture picture;
  if (!ReadPicture(structs.png(), structs.info(), picture)) throw PictureError(io.message);
  return picture;
}

QByteArray EncodePng(const Picture& picture) {
  RequireRgbKind(picture);
  if (picture.samples.size() != std::size_t(picture.width) * picture.height * picture.SamplesPerPixel()) {
    throw PictureError("picture data does not match its size");
  }
  std::vector<std::uint8_t> bytes;
  PngIo io;
  io.output = &bytes;
  WriteStructs structs(io);
  if (!WritePicture(structs.png(), structs.info(), picture)) throw PictureError(io.message);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

int ClampByte(int value) { return std::clamp(value, 0, 255); }

void RotatePicture(Picture& picture, long double angle) {
  RequireRgbKind(picture);
  const Picture& s = picture;
  const int samples = s.SamplesPerPixel();
  if (s.samples.size() != std::size_t(s.width) * s.height * samples) {
    throw PictureError("picture data does not match its size");
  }
  Picture d;
  d.width = kTurnedSize;
  d.height = kTurnedSize;
  d.colorType = s.colorType;
  d.samples.assign(std::size_t(kTurnedSize) * kTurnedSize * samples, 0);

  const int cx = d.width / 2;
  const int cy = d.height / 2;
  const long double theta = -angle * std::numbers::pi_v<long double> / 180;
  const double sine = double(std::sin(theta));
  const double cosine = double(std::cos(theta));
  // Offsets that centre the source, smaller or larger; C++ division truncates
  // towards zero.
  const int ox = (d.width - s.width) / 2;
  const int oy = (d.height - s.height) / 2;

  const auto source = [&s, samples](int x, int y) {
    return s.samples.data() + (std::size_t(y) * s.width + x) * samples;
  };
  for (int j = 0; j < d.height; ++j) {
    for (int i = 0; i < d.width; ++i) {
      // Twice the offset of the pixel centre from the centre of d, so that
      // pixel centres map onto pixel centres.
      const long double u = 2 * (i - cx) + 1;
      const long double v = 2 * (j - cy) + 1;
      const long double sx = (u * cosine - v * sine - 1) / 2 + cx - ox;
      const long double sy = (u * sine + v * cosine - 1) / 2 + cy - oy;
      // Nearest pixel, halves to even (the default rounding mode).
      const long double rx = std::rint(sx);
      const long double ry = std::rint(sy);
      // Written so that a NaN position (an infinite angle) also falls outside.
      if (!(rx >= 0 && rx < s.width && ry >= 0 && ry < s.height)) continue;
      const int px = int(rx);
      const int py = int(ry);
      const int px1 = ClampIndex(px + 1LL, s.width);
      const int py1 = ClampIndex(py + 1LL, s.height);
      const std::uint8_t* a = source(px, py);
      const std::uint8_t* b = source(px1, py);
      const std::uint8_t* e = source(px, py1);
      const std::uint8_t* f = source(px1, py1);
      std::uint8_t* out = &d.At(i, j, 0);
      for (int k = 0; k < samples; ++k) out[k] = Interpolate(a[k], b[k], e[k], f[k], sx - rx, sy - ry);
    }
  }
  picture = std::move(d);
}

}  // namespace telvaro
