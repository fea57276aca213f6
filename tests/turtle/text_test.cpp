/*
 * Checks where and how the turtle writes text on its canvas. The fixture puts a turtle at (100,
 * 100); a test writes with TurtleWrite, then inspects the canvas through InkBox and Rgb or
 * compares it whole with a picture that Reference draws by Qt alone. Two positions matter
 * throughout: the turtle's own point, which writing leaves in place, and the canvas cursor, which
 * moves to the text origin and starts the next line.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include <limits>
#include <vector>

#include "turtle/turtle.h"
#include "canvas_probe.h"

namespace telvaro {
namespace {

using test::InkBox;
using test::Rgb;

const QRect kWholeCanvas(0, 0, kCanvasSize, kCanvasSize);

// `text` drawn by Qt alone, black, the top-left corner of its cell at
// `corner`, in the canvas' font family at the given pixel height.
QImage Reference(const QString& text, QPoint corner, int pixelHeight) {
  // The size and format are those of the canvas, so the two images can be compared with a plain
  // ==.
  QImage image(kCanvasSize, kCanvasSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  font.setPixelSize(pixelHeight);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(corner, QSize(1000, 1000)), Qt::AlignLeft | Qt::AlignTop, text);
  return image;
}

// A turtle standing at (100, 100).
struct WritingTurtle : ::testing::Test {
  // The pen is up at this point, so the move leaves no ink. GoogleTest builds a new fixture for
  // each test, which then starts on a blank canvas.
  WritingTurtle() { turtle.TurtleGo(100, 100); }
  Turtle turtle;
};

TEST_F(WritingTurtle, TextCellStartsTwoPixelsRightAndBelowTheTurtle) {
  turtle.TurtleWrite("Hg");
  const QRect ink = InkBox(turtle.Canvas(), kWholeCanvas);
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 102);
  EXPECT_GE(ink.top(), 102);
  EXPECT_LT(ink.top(), 102 + 11);  // 8 points are 11 pixels at 96 dpi
  EXPECT_EQ(turtle.CanvasCursor(), QPoint(102, 102));
  EXPECT_EQ(turtle.TurtlePoint(), QPoint(100, 100));
}

// The line runs from the cursor at (102, 102) to the turtle's new point (100, 90), so it slants
// although the turtle moves straight up.
TEST_F(WritingTurtle, NextPenDownLineStartsAtTheTextOrigin) {
  turtle.TurtleWrite("Hg");
  turtle.SetPenDown(true);
  turtle.Forward(10);
  EXPECT_EQ(turtle.TurtlePoint(), QPoint(100, 90));
  const QImage& canvas = turtle.Canvas();
  EXPECT_EQ(Rgb(canvas, 100, 90), 0u);
  EXPECT_EQ(Rgb(canvas, 101, 96), 0u);  // halfway along (102, 102) - (100, 90)
  // Only rows 0 to 101 are searched, because the glyphs begin at row 102 and would widen the box.
  const QRect line = InkBox(canvas, QRect(0, 0, kCanvasSize, 102));
  EXPECT_EQ(line.topLeft(), QPoint(100, 90));
  EXPECT_EQ(line.bottom(), 101);
  EXPECT_LE(line.right(), 102);
}

// The pixel height is the size in points at the screen's pixels per inch,
// halves to the even neighbour.
TEST_F(WritingTurtle, TextSizeIsPointsAtTheScreenResolution) {
  struct Case {
    qint32 size;
    int dpi;
    int pixels;
  };
  // Pixels are size * dpi / 72: 15 at 60 gives 12.5, which goes down to 12, and 21 at 60 gives
  // 17.5, which goes up to 18. Both halves are needed to tell rounding to even from always
  // rounding up or down.
  const std::vector<Case> cases = {{12, 96, 16}, {9, 128, 16}, {15, 60, 12}, {21, 60, 18}, {8, 96, 11}};
  for (const Case& c : cases) {
    Turtle writer;
    writer.TurtleGo(100, 100);
    writer.SetScreenDpi(c.dpi);
    writer.SetTextSize(c.size);
    writer.TurtleWrite("Hg");
    EXPECT_EQ(writer.Canvas(), Reference("Hg", {102, 102}, c.pixels)) << c.size << " pt at " << c.dpi;
    // Shows that the comparison can tell neighbouring pixel sizes apart.
    EXPECT_NE(writer.Canvas(), Reference("Hg", {102, 102}, c.pixels + 1)) << c.size << " pt at " << c.dpi;
  }
}

TEST_F(WritingTurtle, TextIsInThePenColourAndHasNoBackground) {
  // The line is drawn before the text, at a height the letters cross: 24 points are 32 pixels, so
  // the cell reaches from row 102 to about 134. The pen is lifted before going back, or the return
  // would draw too.
  turtle.TurtleGo(100, 115);
  turtle.SetPenDown(true);
  turtle.TurtleGo(400, 115);  // a black line through the text cell
  turtle.SetPenDown(false);
  turtle.TurtleGo(100, 100);
  turtle.SetPenColor(4);
  turtle.SetTextSize(24);
  turtle.TurtleWrite("IIIIIIII");
  const QImage& canvas = turtle.Canvas();
  int red = 0;
  int black = 0;
  for (int x = 102; x < 200; ++x) {
    // Only exact colours are counted, so blended pixels at the letters' edges belong to neither.
    red += Rgb(canvas, x, 115) == 0xFF0000;
    black += Rgb(canvas, x, 115) == 0;
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(black, 0);  // between the letters the line stays visible
}

TEST_F(WritingTurtle, TextStaysHorizontalWhateverTheHeading) {
  // Written without any turn, this canvas is the reference for the turned turtles below.
  turtle.TurtleWrite("Abc");
  for (qint32 turn : {90, 180, 300}) {
    Turtle turned;
    turned.TurtleGo(100, 100);
    turned.TurnRight(turn);
    turned.TurtleWrite("Abc");
    EXPECT_EQ(turned.Canvas(), turtle.Canvas()) << turn;
  }
}

TEST_F(WritingTurtle, TooSmallSizesOnlyMoveTheCursor) {
  struct Case {
    qint32 size;
    int dpi;
  };
  // 1 point at 36 dpi is half a pixel, which rounds to 0.
  const std::vector<Case> cases = {{0, 96}, {-5, 96}, {1, 36}, {std::numeric_limits<qint32>::min(), 96}};
  for (const Case& c : cases) {
    Turtle writer;
    writer.TurtleGo(100, 100);
    writer.SetScreenDpi(c.dpi);
    writer.SetTextSize(c.size);
    writer.TurtleWrite("Hg");
    EXPECT_TRUE(InkBox(writer.Canvas(), kWholeCanvas).isNull()) << c.size;
    EXPECT_EQ(writer.CanvasCursor(), QPoint(102, 102)) << c.size;
  }
}

TEST_F(WritingTurtle, EmptyTextOnlyMovesTheCursor) {
  turtle.TurtleWrite("");
  EXPECT_TRUE(InkBox(turtle.Canvas(), kWholeCanvas).isNull());
  EXPECT_EQ(turtle.CanvasCursor(), QPoint(102, 102));
}

TEST_F(WritingTurtle, TextFarOffTheCanvasIsSafe) {
  constexpr qint32 kMax = std::numeric_limits<qint32>::max();
  constexpr qint32 kMin = std::numeric_limits<qint32>::min();
  turtle.TurtleGo(kMax - 1, kMax);
  turtle.SetTextSize(kMax);
  turtle.TurtleWrite("far away");
  // Adding the offset of 2 wraps around in 32 bits: kMax - 1 + 2 becomes kMin, and kMax + 2
  // becomes kMin + 1. The text size is extreme as well, so the pixel height has to cope with a
  // huge value.
  EXPECT_EQ(turtle.CanvasCursor(), QPoint(kMin, kMin + 1));
  EXPECT_TRUE(InkBox(turtle.Canvas(), kWholeCanvas).isNull());
}

TEST_F(WritingTurtle, LongTextStartingLeftOfTheCanvasReachesIt) {
  turtle.TurtleGo(-100000, 100);
  turtle.SetTextSize(12);
  // The text starts at x = -99998, so 20000 letters must average about 5 pixels each merely to
  // reach column 0. At 12 points they are 16 pixels high, wide enough to cross the whole canvas.
  turtle.TurtleWrite(QString(20000, QChar('W')));
  const QRect ink = InkBox(turtle.Canvas(), kWholeCanvas);
  EXPECT_EQ(ink.left(), 0);
  EXPECT_EQ(ink.right(), kCanvasSize - 1);
  EXPECT_GE(ink.top(), 102);
  // All ink within 20 rows means that the long text stayed on one line.
  EXPECT_LT(ink.bottom(), 102 + 20);
}

}  // namespace
}  // namespace telvaro
