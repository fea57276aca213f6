/*
 * Checks the turtle picture from its built-in template through rotation, PNG coding and conversion
 * to QImage. Most rotation tests turn a copy of the template or a generated picture with
 * RotatePicture, which works in place and gives a 60 by 60 result, then compare single samples
 * with positions worked out by hand. The coding tests send pictures through EncodePng and
 * DecodePng, and use Qt's own writer for kinds of PNG that a Picture is not encoded to here.
 * Failures are expected as PictureError.
 */
#include "turtle/picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "turtle/palette.h"

namespace telvaro {
namespace {

constexpr char kUnsupported[] = "Only RGB and RGBA pictures are supported";

Picture Turned(long double angle) {
  // This takes a copy, because RotatePicture changes its argument and the shared template serves
  // as the reference in later comparisons.
  Picture picture = TurtleTemplate();
  RotatePicture(picture, angle);
  return picture;
}

// The box of the pixels with any opacity.
QRect VisibleBox(const Picture& p) {
  QRect box;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // Uniting a null QRect with another gives the other, so the box needs no starting value and
      // stays null for a wholly transparent picture.
      if (p.At(x, y, 3) != 0) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// A picture whose samples all differ from their neighbours.
Picture Pattern(int width, int height, int colorType) {
  Picture p;
  p.width = width;
  p.height = height;
  p.colorType = colorType;
  // SamplesPerPixel depends on the colour type, so that is set before the buffer is sized.
  p.samples.resize(std::size_t(width) * height * p.SamplesPerPixel());
  // The i / 7 term keeps the values from repeating every 256 samples: sample 0 is 0, but sample
  // 256 is 9472 + 36, which is 36 in a byte. A shifted row or column therefore shows up in
  // comparisons.
  for (std::size_t i = 0; i < p.samples.size(); ++i) p.samples[i] = std::uint8_t(i * 37 + i / 7);
  return p;
}

// Encodes with Qt instead of EncodePng, which gives DecodePng grey, palette and 16-bit files from
// an independent writer.
QByteArray QtPng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(Picture, ClampByteKeepsValuesWithinAByte) {
  const std::vector<std::pair<int, int>> cases = {
      {std::numeric_limits<int>::min(), 0}, {-1, 0}, {0, 0}, {128, 128}, {255, 255}, {256, 255},
      {std::numeric_limits<int>::max(), 255}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ClampByte(in), out) << in;
}

TEST(Picture, TemplateIsATurtleFillingItsSquareHeadUp) {
  const Picture& t = TurtleTemplate();
  ASSERT_EQ(t.width, 60);
  ASSERT_EQ(t.height, 60);
  ASSERT_EQ(t.colorType, Picture::kRgbAlpha);
  int opaque = 0;
  QRect box;
  int topRow = 60;
  QList<int> topColumns;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) {
      const int alpha = t.At(x, y, 3);
      ASSERT_TRUE(alpha == 0 || alpha == 255) << x << "," << y;
      if (alpha == 255) {
        ++opaque;
        box |= QRect(x, y, 1, 1);
        // Rows are scanned from the top, so this holds just once, at the first opaque pixel; later
        // pixels of the same row are appended below.
        if (y < topRow) {
          topRow = y;
          topColumns.clear();
        }
        if (y == topRow) topColumns.append(x);
      }
    }
  }
  EXPECT_EQ(opaque, 1390);
  // Both corners are inclusive. The margins match on opposite sides, as 7 + 52 and 2 + 57 both
  // give 59, so half and quarter turns keep the turtle inside the square.
  EXPECT_EQ(box, QRect(QPoint(7, 2), QPoint(52, 57)));
  // The head is the topmost part, on the middle line.
  EXPECT_TRUE(topColumns.contains(29) && topColumns.contains(30)) << topColumns.size();
  // Columns x and 59 - x mirror each other about the middle line, so the outermost columns of the
  // head must add up to 59.
  EXPECT_EQ(topColumns.front() + topColumns.back(), 59);
}

// Contrast ratio of two colours as accessibility guidelines measure it: 1
// for equal luminance up to 21 for black on white.
double Contrast(QRgb a, QRgb b) {
  // Relative luminance: each sRGB channel is made linear, then weighted by how bright the eye
  // finds it. The added 0.05 keeps the ratio finite for black: white on black is 1.05 / 0.05 = 21,
  // and pure red on white is 1.05 / 0.2626, about 4.
  const auto luminance = [](QRgb c) {
    const auto linear = [](int v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c)) + 0.05;
  };
  return std::max(luminance(a), luminance(b)) / std::min(luminance(a), luminance(b));
}

// Wherever the turtle goes, on the white canvas or on lines of any palette
// colour, its silhouette stays visible: within a pixel of every edge pixel
// there is one that contrasts with the background at least 3 to 1.
TEST(Picture, TemplateOutlineStandsOutOnEveryPaletteColour) {
  const Picture& t = TurtleTemplate();
  // Points outside the square count as not opaque, so the neighbour checks need no bounds tests of
  // their own and a pixel on the border is an edge.
  const auto opaque = [&t](int x, int y) { return x >= 0 && x < 60 && y >= 0 && y < 60 && t.At(x, y, 3) == 255; };
  const auto colour = [&t](int x, int y) { return qRgb(t.At(x, y, 0), t.At(x, y, 1), t.At(x, y, 2)); };
  int edges = 0;
  for (QRgb background : Palette()) {
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) {
        if (!opaque(x, y)) continue;
        // A pixel with all four direct neighbours opaque is interior and needs no contrast.
        if (opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1)) continue;
        ++edges;
        double best = 0;
        // The search covers the pixel itself and its eight neighbours, so a dark outline may pass
        // next to a light fill or the other way round.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (opaque(x + dx, y + dy)) best = std::max(best, Contrast(colour(x + dx, y + dy), background));
        EXPECT_GE(best, 3.0) << "edge pixel " << x << "," << y << " on " << std::hex << background;
      }
    }
  }
  // Guards against passing without a check, as would happen with an empty palette.
  EXPECT_GT(edges, 0);
}

TEST(Picture, TurningByZeroKeepsThePicture) {
  // A turn by zero must reproduce each sample exactly, with no softening from interpolation.
  EXPECT_EQ(Turned(0).samples, TurtleTemplate().samples);
  const Picture rgb = Pattern(60, 60, Picture::kRgb);
  Picture turned = rgb;
  RotatePicture(turned, 0);
  EXPECT_EQ(turned.colorType, Picture::kRgb);
  EXPECT_EQ(turned.samples, rgb.samples);
}

// Quarter turns move every pixel exactly; the head at the top of the
// template ends up right, down and left.
TEST(Picture, QuarterTurnsMovePixelsExactly) {
  struct Case {
    long double angle;
    std::function<QPoint(int, int)> source;  // of destination pixel (i, j)
    QRect box;
  };
  // Each source function gives the template pixel that a destination pixel shows. For 90 degrees,
  // the top row y = 2 of the turtle lands where 59 - i = 2, at column 57, and its columns 7 to 52
  // become rows 7 to 52, which gives the box (2, 7) to (57, 52). A turn by -90 must equal one by
  // 270.
  const std::vector<Case> cases = {
      {90, [](int i, int j) { return QPoint(j, 59 - i); }, QRect(QPoint(2, 7), QPoint(57, 52))},
      {180, [](int i, int j) { return QPoint(59 - i, 59 - j); }, QRect(QPoint(7, 2), QPoint(52, 57))},
      {270, [](int i, int j) { return QPoint(59 - j, i); }, QRect(QPoint(2, 7), QPoint(57, 52))},
      {-90, [](int i, int j) { return QPoint(59 - j, i); }, QRect(QPoint(2, 7), QPoint(57, 52))},
  };
  const Picture& s = TurtleTemplate();
  for (const Case& c : cases) {
    const Picture d = Turned(c.angle);
    ASSERT_EQ(d.width, 60);
    ASSERT_EQ(d.height, 60);
    for (int j = 0; j < 60; ++j) {
      for (int i = 0; i < 60; ++i) {
        const QPoint from = c.source(i, j);
        for (int k = 0; k < 4; ++k) {
          // All four samples are compared, so the colour hidden under transparent pixels has to
          // move along too.
          ASSERT_EQ(d.At(i, j, k), s.At(from.x(), from.y(), k)) << double(c.angle) << ": " << i << "," << j;
        }
      }
    }
    EXPECT_EQ(VisibleBox(d), c.box) << double(c.angle);
  }
  const Picture right = Turned(90);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(right.At(59, 30, k), s.At(30, 0, k));
}

TEST(Picture, EighthTurnPointsTheHeadUpRightWithSoftEdges) {
  const Picture d = Turned(45);
  int partial = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) partial += d.At(x, y, 3) > 0 && d.At(x, y, 3) < 255;
  }
  // Partial opacity can only come from interpolation, because the template's alpha is either 0 or
  // 255.
  EXPECT_GT(partial, 0);
  // The head, 24 pixels above the centre, turns to about (30 + 17, 30 - 17);
  // the same distance up and left, between the legs, stays empty.
  EXPECT_GT(d.At(46, 13, 3), 0);
  EXPECT_EQ(d.At(13, 13, 3), 0);
}

// A source that is empty but for column 30, turned by 30 degrees. Each case
// names the nearest source column px (rounded) and the offset fx of the
// sampling point from it; the value is (S(px + 1) - S(px)) * fx + S(px),
// rounded and clamped, also where fx is negative.
TEST(Picture, SamplesFromTheNearestPixelAndItsRightNeighbour) {
  struct Case {
    int i;
    int j;
    int colour;
    int alpha;
    const char* why;
  };
  // The centre of rotation is (29.5, 29.5). Pixel (44, 4) samples at x = 29.5 + 14.5 * cos 30 -
  // 25.5 * sin 30 = 29.307, so px is 29 and fx 0.307: colour 200 * 0.307 = 61 and alpha 255 *
  // 0.307 = 78. Pixel (44, 5) samples at 29.807, so px is 30 and fx -0.193: colour 200 * 1.193 =
  // 239, while alpha would be 304 and is clamped to 255.
  const std::vector<Case> cases = {
      {44, 4, 61, 78, "px 29, fx +0.307: between 0 and the ridge"},
      {45, 4, 165, 211, "px 30, fx +0.173: between the ridge and 0"},
      {44, 5, 239, 255, "px 30, fx -0.193: extrapolated from the ridge and its right neighbour"},
      {42, 8, 255, 255, "px 30, fx -0.425: extrapolated beyond 255, clamped"},
      {42, 6, 0, 0, "px 29, fx -0.425: extrapolated below 0, clamped"},
  };
  for (int colorType : {Picture::kRgb, Picture::kRgbAlpha}) {
    Picture ridge;
    ridge.width = 60;
    ridge.height = 60;
    ridge.colorType = colorType;
    ridge.samples.assign(std::size_t(60) * 60 * ridge.SamplesPerPixel(), 0);
    // All rows are alike, so interpolating between rows changes nothing and the expected values
    // depend on the horizontal step alone.
    for (int y = 0; y < 60; ++y) {
      for (int k = 0; k < 3; ++k) ridge.At(30, y, k) = 200;
      if (colorType == Picture::kRgbAlpha) ridge.At(30, y, 3) = 255;
    }
    RotatePicture(ridge, 30);
    for (const Case& c : cases) {
      // Colour and alpha are interpolated alike and apart: no premultiplying.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(ridge.At(c.i, c.j, k), c.colour) << c.why;
      if (colorType == Picture::kRgbAlpha) {
        EXPECT_EQ(ridge.At(c.i, c.j, 3), c.alpha) << c.why;
      }
    }
  }
}

TEST(Picture, WholeTurnsAddNothingBeyondRounding) {
  const Picture base = Turned(90);
  // Each angle is 90 plus whole turns, such as 3690 = 10 * 360 + 90 and -270 = 90 - 360. The sine
  // and cosine of larger angles differ in their last digits, which may tip a rounded sample by
  // one.
  for (long double angle : {450.0L, 810.0L, -270.0L, 3690.0L, 36090.0L}) {
    const Picture d = Turned(angle);
    ASSERT_EQ(d.samples.size(), base.samples.size());
    for (std::size_t i = 0; i < d.samples.size(); ++i) {
      ASSERT_LE(std::abs(d.samples[i] - base.samples[i]), 1) << double(angle) << " at " << i;
    }
  }
}

TEST(Picture, OtherSizesAreCentredInSixtyBySixty) {
  struct Case {
    int width;
    int height;
    QPoint offset;  // of the source in the destination
  };
  // The offset is half the size difference, rounded down: 21 wide gives (60 - 21) / 2 = 19, and 1
  // gives 29. For 100 by 80 it is negative and the source is cropped, so destination (0, 0) shows
  // source (20, 10).
  const std::vector<Case> cases = {{20, 20, {20, 20}}, {21, 7, {19, 26}}, {100, 80, {-20, -10}}, {1, 1, {29, 29}}};
  for (const Case& c : cases) {
    const Picture s = Pattern(c.width, c.height, Picture::kRgb);
    Picture d = s;
    RotatePicture(d, 0);
    ASSERT_EQ(d.width, 60);
    ASSERT_EQ(d.height, 60);
    for (int j = 0; j < 60; ++j) {
      for (int i = 0; i < 60; ++i) {
        const QPoint from = QPoint(i, j) - c.offset;
        const bool inside = from.x() >= 0 && from.x() < c.width && from.y() >= 0 && from.y() < c.height;
        for (int k = 0; k < 3; ++k) {
          // Destination pixels that the source does not cover must be 0 in each sample.
          ASSERT_EQ(d.At(i, j, k), inside ? s.At(from.x(), from.y(), k) : 0) << c.width << ": " << i << "," << j;
        }
      }
    }
  }
}

TEST(Picture, OnlyRgbKindsCanBeTurned) {
  for (int colorType : {Picture::kGrey, Picture::kPalette, Picture::kGreyAlpha}) {
    const Picture original = Pattern(60, 60, colorType);
    Picture picture = original;
    try {
      RotatePicture(picture, 90);
      // Reached only when nothing was thrown; a plain EXPECT_THROW could not check the message as
      // well.
      ADD_FAILURE() << "colour type " << colorType << " was turned";
    } catch (const PictureError& e) {
      EXPECT_STREQ(e.what(), kUnsupported);
    }
    // The refusal must come before any change, so the caller still holds its picture intact.
    EXPECT_EQ(picture.colorType, original.colorType);
    EXPECT_EQ(picture.samples, original.samples);
  }
}

TEST(Picture, DecodingKeepsTheColourType) {
  QImage grey(3, 2, QImage::Format_Grayscale8);
  grey.fill(7);
  QImage indexed(3, 2, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
  indexed.fill(1);
  struct Case {
    QByteArray png;
    int colorType;
  };
  const std::vector<Case> cases = {
      {QtPng(grey), Picture::kGrey},
      {QtPng(indexed), Picture::kPalette},
      {EncodePng(Pattern(5, 4, Picture::kRgb)), Picture::kRgb},
      {EncodePng(TurtleTemplate()), Picture::kRgbAlpha},
  };
  for (const Case& c : cases) {
    Picture p = DecodePng(c.png);
    EXPECT_EQ(p.colorType, c.colorType);
    EXPECT_EQ(p.samples.size(), std::size_t(p.width) * p.height * p.SamplesPerPixel());
    if (c.colorType == Picture::kGrey || c.colorType == Picture::kPalette) {
      // Even a turn by zero is refused, so the colour type is checked whatever the angle.
      EXPECT_THROW(RotatePicture(p, 0), PictureError);
    }
  }
  EXPECT_EQ(DecodePng(EncodePng(Pattern(5, 4, Picture::kRgb))).samples, Pattern(5, 4, Picture::kRgb).samples);
  EXPECT_EQ(DecodePng(EncodePng(TurtleTemplate())).samples, TurtleTemplate().samples);
}

TEST(Picture, BadPngDataIsRejected) {
  const QByteArray good = EncodePng(TurtleTemplate());
  QByteArray corrupt = good;
  // XOR with a non-zero mask is certain to change the byte, whatever it was.
  corrupt[good.size() / 2] = char(corrupt[good.size() / 2] ^ 0x55);
  QImage deep(4, 4, QImage::Format_RGBA64);
  deep.fill(Qt::red);
  // The cuts fall at different stages of reading: 8 bytes are just the PNG signature, 20 end
  // inside the header chunk, and leaving out one byte breaks the checksum of the end chunk.
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"empty", QByteArray()},
      {"not PNG", QByteArray("GIF89a and something else entirely")},
      {"signature only", good.left(8)},
      {"header cut", good.left(20)},
      {"data cut", good.left(good.size() / 2)},
      {"end cut", good.left(good.size() - 1)},
      {"damaged", corrupt},
      {"16 bits per sample", QtPng(deep)},
  };
  for (const auto& [name, data] : cases) EXPECT_THROW(DecodePng(data), PictureError) << name;
}

TEST(Picture, ToImageKeepsStraightAlpha) {
  Picture p;
  p.width = 2;
  p.height = 1;
  // The colour type stays at its default, which takes four samples per pixel. The first pixel has
  // colour under zero alpha, which premultiplying would wipe out.
  p.samples = {10, 20, 30, 0, 200, 100, 50, 128};
  const QImage image = p.ToImage();
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(image.pixel(0, 0), qRgba(10, 20, 30, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgba(200, 100, 50, 128));
}

// The runner writes its PNGs from images this way: what a file decodes to
// must be the image, opaque or not, whatever format the image had.
TEST(Picture, ImagesSurviveEncodingThroughTheirSamples) {
  QImage opaque(3, 2, QImage::Format_RGB32);
  opaque.fill(qRgb(1, 2, 3));
  // One odd pixel in the last corner, with three different channels, exposes swapped channels or
  // misplaced rows that a flat fill would hide.
  opaque.setPixel(2, 1, qRgb(250, 0, 128));
  const QImage translucent = TurtleTemplate().ToImage();
  const QImage premultiplied = translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (const QImage& image : {opaque, translucent, premultiplied}) {
    const Picture decoded = DecodePng(EncodePng(PictureOf(image)));
    EXPECT_EQ(decoded.colorType, image.hasAlphaChannel() ? Picture::kRgbAlpha : Picture::kRgb);
    // Premultiplied images are compared after conversion to the decoded format, since equality of
    // QImages is meant here for pixels in one common format.
    EXPECT_EQ(decoded.ToImage(), image.convertToFormat(decoded.ToImage().format())) << image.format();
  }
}

}  // namespace
}  // namespace telvaro
