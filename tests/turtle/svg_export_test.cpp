// The SVG of a run, rasterised by librsvg, against the canvas the run drew:
// every ink pixel of either lies within a pixel of ink in the other, texts
// aside.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

#include "support/test_host.h"
#include "turtle/drawing_record.h"
#include "turtle/svg_export.h"
#include "turtle/turtle.h"
#include "recorded_program.h"

namespace telvaro {
namespace {

using testing::Engine;

// Clearly off white: antialiased edges fainter than this count as paper.
bool Ink(QRgb pixel) {
  // The darkest channel decides, so saturated colours count as ink however bright they are: yellow
  // has blue 0 and gives 255. A grey of 190 is ink at 65, one of 191 is paper at 64.
  return 255 - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) > 64;
}

// Which pixels of a canvas-sized image are ink, row by row.
std::vector<bool> InkOf(const QImage& image) {
  std::vector<bool> ink(std::size_t(kCanvasSize) * kCanvasSize);
  for (int y = 0; y < kCanvasSize; ++y) {
    // Reading rows as QRgb needs a 32-bit format and an image of at least the canvas size; the
    // caller checks the size of the SVG's picture beforehand.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < kCanvasSize; ++x) ink[std::size_t(y) * kCanvasSize + x] = Ink(row[x]);
  }
  return ink;
}

// The canvas points of `image`'s ink that have no ink of `other` within a
// pixel, leaving out what lies in `ignored`.
std::vector<QPoint> InkAloneIn(const QImage& image, const QImage& other, const std::vector<QRect>& ignored) {
  // The comparison goes one way only, so the test calls it twice with the images swapped.
  const std::vector<bool> mine = InkOf(image), theirs = InkOf(other);
  std::vector<QPoint> alone;
  for (int y = 0; y < kCanvasSize; ++y) {
    for (int x = 0; x < kCanvasSize; ++x) {
      if (!mine[std::size_t(y) * kCanvasSize + x]) continue;
      bool near = false;
      // The window of three by three is cut at the canvas border, leaving two by two in a corner.
      // One pixel of slack allows for the two renderers placing and smoothing edges differently.
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, kCanvasSize - 1) && !near; ++ny)
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, kCanvasSize - 1) && !near; ++nx)
          near = theirs[std::size_t(ny) * kCanvasSize + nx];
      if (near || std::any_of(ignored.begin(), ignored.end(), [&](const QRect& r) { return r.contains(x, y); }))
        continue;
      alone.push_back({x, y});
    }
  }
  return alone;
}

// Writes the SVG to a file, runs the converter on it and loads the PNG it made. A null image means
// failure. The file names are fixed, so a second call with the same folder overwrites the first
// result.
QImage Rasterised(const QByteArray& svg, const QTemporaryDir& dir) {
  const QString in = dir.filePath(QStringLiteral("drawing.svg"));
  const QString out = dir.filePath(QStringLiteral("drawing.png"));
  QFile file(in);
  if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size()) return {};
  // The data must be flushed to disk before the other process opens the file.
  file.close();
  QProcess rsvg;
  // The white background stands in for the canvas paper; without it, unpainted areas would come
  // out transparent. Width and height are forced to the canvas size so that pixels can be compared
  // one to one.
  rsvg.start(QStringLiteral(TELVARO_RSVG_CONVERT),
             {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-w"), QString::number(kCanvasSize),
              QStringLiteral("-h"), QString::number(kCanvasSize), QStringLiteral("-o"), out, in});
  // Waits at most a minute, so a hanging converter fails the test and does not block it.
  if (!rsvg.waitForFinished(60000) || rsvg.exitCode() != 0) {
    ADD_FAILURE() << rsvg.readAllStandardError().toStdString();
    return {};
  }
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

using Program = testing::RecordedProgram;

// The entries aim at different risks: 36 spokes 10 degrees apart close a full circle of thin
// lines, far endpoints strain clipping, and the last draws over what an earlier run left. Names
// end up in test names and must stay distinct once their punctuation is replaced.
const Program kPrograms[] = {
    {"one-pixel lines in every direction", "",
     "pendown repeat 36 [forward 150 backward 150 right 10] penup go 100, 100 pendown go 1900, 130 go 120, 1950"},
    {"pens", "",
     "pendown pencolor 2 penwidth 9 forward 200 right 135 pencolor 4 penwidth 1 forward 150 pencolor 6 penwidth 24 "
     "right 100 forward 120 penwidth 0 pencolor 1 left 45 forward 60"},
    {"lines off the canvas", "", "pendown penwidth 3 go -100000, 300 go 800, -7000000 penwidth 1 go 2500, 1999 go 5, 5"},
    {"cleans", "", "pendown penwidth 6 forward 100 clean right 90 forward 200 clean penwidth 2 backward 80 right 30 forward 40"},
    {"text among lines", "", "pendown forward 50 textsize 30 write \"Salam <&> Привет\" right 90 forward 100 write \"ə\""},
    {"over an earlier run", "pendown pencolor 1 penwidth 4 go 300, 800 go 1500, 900", "pendown right 45 forward 300"},
};

class SvgOfProgram : public ::testing::TestWithParam<Program> {};

// Takes the record and the canvas from the same run, turns the record into a picture by way of SVG
// and librsvg, and demands that neither picture has ink the other lacks.
TEST_P(SvgOfProgram, RasterisedLaysItsInkOnTheCanvasInk) {
  const Program& program = GetParam();
  Engine e;
  testing::RunOverItsStart(e, program);
  const DrawingRecord& record = e.turtle.Record();
  std::vector<QRect> texts;
  // Collects the text boxes to leave out, widened by 4 pixels on each side, since glyphs may be
  // shaped differently by the two renderers.
  for (DrawingRecord::Walker walker(record); !walker.AtEnd();) {
    const DrawingRecord::Change& c = walker.Next();
    // The kind is tested before c.text is followed, as only text changes are known to carry one.
    if (c.kind == DrawingRecord::Kind::kText && !c.text->bounds.isEmpty())
      texts.push_back(c.text->bounds.adjusted(-4, -4, 4, 4));
  }
  QTemporaryDir dir;
  const QImage svg = Rasterised(DrawingSvg(record, QRect(0, 0, kCanvasSize, kCanvasSize)), dir);
  // Stops here when rasterising failed, because InkOf would read past the end of a null or smaller
  // image.
  ASSERT_EQ(svg.size(), QSize(kCanvasSize, kCanvasSize));
  const QImage& canvas = e.turtle.Canvas();
  // Ink found only on the canvas is a stroke the SVG lost; ink found only in the SVG is one it
  // should not have, such as a line that was cleaned away.
  for (const auto& [alone, where] : {std::pair{InkAloneIn(canvas, svg, texts), "canvas"},
                                     std::pair{InkAloneIn(svg, canvas, texts), "SVG"}}) {
    // The message is evaluated only when the check fails, so alone.front() is not called on an
    // empty list.
    EXPECT_TRUE(alone.empty()) << program.name << ": " << alone.size() << " pixels of ink only in the " << where
                               << ", the first at " << alone.front().x() << ", " << alone.front().y();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, SvgOfProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "one-pixel lines in every direction" becomes
                           // one_pixel_lines_in_every_direction. The cast matters because isalnum
                           // is undefined for negative char values.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(Svg, TextsCarryTheFontAndAreEscaped) {
  Engine e;
  // The text holds each of <, > and &, which would break the XML if written raw. With 72 points to
  // an inch, size 30 becomes 30 * 96 / 72 = 40 pixels.
  e.Run(QStringLiteral("textsize 30 pencolor 4 write \"a <b> & c\" go 3000, 3000 write \"far\""));
  const QByteArray svg = DrawingSvg(e.turtle.Record(), QRect(0, 0, kCanvasSize, kCanvasSize));
  // 30 points at 96 pixels an inch.
  EXPECT_TRUE(svg.contains("font-family=\"" + TextFontFamily().toUtf8() + "\" font-size=\"40px\" fill=\"#ff0000\""))
      << svg.toStdString();
  EXPECT_TRUE(svg.contains(">a &lt;b&gt; &amp; c</text>")) << svg.toStdString();
  // A text wholly off the canvas is left out.
  EXPECT_FALSE(svg.contains("far")) << svg.toStdString();
}

TEST(Svg, ShowsTheAskedAreaOfTheCanvas) {
  Engine e;
  e.Run(QStringLiteral("pendown forward 10"));
  const QByteArray svg = DrawingSvg(e.turtle.Record(), QRect(0, 0, 800, 600));
  // The size and the view box agree, so one canvas pixel stays one SVG unit and the area is
  // cropped, not scaled.
  EXPECT_TRUE(svg.contains("width=\"800\" height=\"600\" viewBox=\"0 0 800 600\"")) << svg.toStdString();
}

}  // namespace
}  // namespace telvaro
