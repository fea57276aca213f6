/*
 * Checks the turtle through its public calls: where moves and turns take it, which canvas pixels
 * its lines set, and what it reports as changed. No test shares a turtle with another, so expected
 * points count from the home point (400, 300), with y growing downwards and heading 0 pointing
 * right. Table tests replay short lists of moves on a new turtle for each row. Order matters in
 * them: pen settings have to come before the move that is to draw with them, and reading the dirty
 * rect also empties it.
 */
#include "turtle/turtle.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "turtle/palette.h"
#include "turtle/picture.h"
#include "canvas_probe.h"

namespace telvaro {
namespace {

using test::InkBox;
using test::kWhite;
using test::Rgb;

constexpr QPoint kHome(400, 300);  // the home point of the default 800 x 600 panel
constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();
const QRect kWholeCanvas(0, 0, kCanvasSize, kCanvasSize);

// Holds the move as a member pointer, so that one table row can mix moves and turns in the order
// they are to run.
struct Step {
  void (Turtle::*move)(qint32);
  qint32 amount;
};

constexpr auto kForward = &Turtle::Forward;
constexpr auto kBackward = &Turtle::Backward;
constexpr auto kRight = &Turtle::TurnRight;
constexpr auto kLeft = &Turtle::TurnLeft;

void Steps(Turtle& turtle, const std::vector<Step>& steps) {
  for (const Step& step : steps) (turtle.*step.move)(step.amount);
}

// The length of the run of non-white pixels in row y through x.
int RunWidth(const QImage& image, int x, int y) {
  // Only a white pixel stops the two loops below, so the run has to end in white on both sides
  // within the row.
  if (Rgb(image, x, y) == kWhite) return 0;
  int left = x;
  int right = x;
  while (Rgb(image, left - 1, y) != kWhite) --left;
  while (Rgb(image, right + 1, y) != kWhite) ++right;
  // Both ends are inked pixels, hence the 1: a run from 398 to 402 is 5 wide.
  return right - left + 1;
}

TEST(Turtle, StartsUprightAtHomeWithPenUp) {
  Turtle turtle;
  EXPECT_EQ(turtle.TurtlePoint(), kHome);
  EXPECT_EQ(turtle.CanvasCursor(), kHome);
  // With y growing downwards, a heading of minus a quarter turn points up the canvas, which is why
  // going forward by 100 below takes y from 300 to 200.
  EXPECT_EQ(turtle.Heading(), -std::numbers::pi / 2);
  EXPECT_FALSE(turtle.PenDown());
  EXPECT_TRUE(turtle.Visible());
  EXPECT_EQ(turtle.PenWidth(), 1);
  EXPECT_EQ(turtle.PenColor(), QColor(Qt::black));
  EXPECT_EQ(turtle.TextSize(), 8);
  EXPECT_EQ(turtle.Canvas().size(), QSize(2000, 2000));
  EXPECT_EQ(turtle.Canvas().format(), QImage::Format_RGB32);

  turtle.Forward(100);
  EXPECT_EQ(turtle.TurtlePoint(), QPoint(400, 200));
  EXPECT_TRUE(InkBox(turtle.Canvas(), kWholeCanvas).isNull());
}

// Each move rounds its own offset to whole pixels, and the next one starts from the rounded point.
// At 45 degrees one step of 10 gives 7.07, so 7, while a step of 1 gives 0.71, so 1, and ten of
// those reach 10 instead of 7. The negative amounts go the opposite way, for turns as for moves.
TEST(Turtle, MovesByRoundedSteps) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    QPoint offset;
  };
  const std::vector<Case> cases = {
      {"right 90", {{kRight, 90}, {kForward, 10}}, {10, 0}},
      {"left 90", {{kLeft, 90}, {kForward, 10}}, {-10, 0}},
      {"right 45", {{kRight, 45}, {kForward, 10}}, {7, -7}},
      {"ten steps of 1 at 45 degrees each round to (1, -1)",
       {{kRight, 45}, {kForward, 1}, {kForward, 1}, {kForward, 1}, {kForward, 1}, {kForward, 1}, {kForward, 1},
        {kForward, 1}, {kForward, 1}, {kForward, 1}, {kForward, 1}},
       {10, -10}},
      {"forward -10", {{kForward, -10}}, {0, 10}},
      {"backward 10", {{kBackward, 10}}, {0, 10}},
      {"backward -10", {{kBackward, -10}}, {0, -10}},
      {"right -30", {{kRight, -30}, {kForward, 100}}, {-50, -87}},
      {"left 30", {{kLeft, 30}, {kForward, 100}}, {-50, -87}},
      {"right 360", {{kRight, 360}, {kForward, 100}}, {0, -100}},
      {"forward 0", {{kForward, 0}}, {0, 0}},
  };
  for (const Case& c : cases) {
    Turtle turtle;
    Steps(turtle, c.steps);
    EXPECT_EQ(turtle.TurtlePoint(), kHome + c.offset) << c.name;
    EXPECT_EQ(turtle.CanvasCursor(), kHome + c.offset) << c.name;
  }
}

// The start of -pi/2 plus a full turn is 1.5 pi, and two full turns back from there give -2.5 pi.
// Both would come out as -pi/2 if the heading were reduced to one turn.
TEST(Turtle, HeadingIsNeverWrapped) {
  Turtle turtle;
  turtle.TurnRight(360);
  EXPECT_NEAR(turtle.Heading(), 1.5 * std::numbers::pi, 1e-12);
  turtle.TurnLeft(720);
  EXPECT_NEAR(turtle.Heading(), -2.5 * std::numbers::pi, 1e-12);
}

TEST(Turtle, PenDownDrawsVerticalLineFromHome) {
  Turtle turtle;
  turtle.SetPenDown(true);
  turtle.Forward(100);
  const QImage& canvas = turtle.Canvas();
  for (int y = 200; y <= 300; ++y) ASSERT_EQ(Rgb(canvas, 400, y), 0u) << y;
  // Both ends of a line are inked, so a move of 100 sets 101 pixels; the box also shows that
  // nothing lies beside or beyond them.
  EXPECT_EQ(InkBox(canvas, kWholeCanvas), QRect(QPoint(400, 200), QPoint(400, 300)));
}

TEST(Turtle, RepeatedSidesCloseASquare) {
  Turtle turtle;
  turtle.SetPenDown(true);
  for (int side = 0; side < 4; ++side) Steps(turtle, {{kForward, 100}, {kRight, 90}});
  // Four quarter turns add up in floating point, and the rounding of each side to whole pixels is
  // what lets the turtle come back to exactly the home point.
  EXPECT_EQ(turtle.TurtlePoint(), kHome);
  const QImage& canvas = turtle.Canvas();
  EXPECT_EQ(InkBox(canvas, kWholeCanvas), QRect(QPoint(400, 200), QPoint(500, 300)));
  for (int t = 0; t <= 100; ++t) {
    ASSERT_EQ(Rgb(canvas, 400, 300 - t), 0u) << t;  // left side
    ASSERT_EQ(Rgb(canvas, 400 + t, 200), 0u) << t;  // top
    ASSERT_EQ(Rgb(canvas, 500, 200 + t), 0u) << t;  // right side
    ASSERT_EQ(Rgb(canvas, 500 - t, 300), 0u) << t;  // bottom
  }
  // The box around the ink can't tell an outline from a filled square, so the inside is checked
  // apart.
  EXPECT_TRUE(InkBox(canvas, QRect(QPoint(401, 201), QPoint(499, 299))).isNull());
}

TEST(Turtle, GoDrawsOnlyWithPenDownAndKeepsHeading) {
  Turtle turtle;
  turtle.TurnRight(30);
  const double heading = turtle.Heading();
  // The turtle is turned beforehand so that a go which set the heading, either upright or towards
  // its target, would be noticed below.
  turtle.TurtleGo(100, 100);
  EXPECT_TRUE(InkBox(turtle.Canvas(), kWholeCanvas).isNull());
  turtle.SetPenDown(true);
  turtle.TurtleGo(100, 150);
  EXPECT_EQ(turtle.TurtlePoint(), QPoint(100, 150));
  EXPECT_EQ(turtle.CanvasCursor(), QPoint(100, 150));
  EXPECT_EQ(turtle.Heading(), heading);
  // The ink starts at (100, 100): the go with the pen up drew nothing but did move the point from
  // which the next line starts.
  EXPECT_EQ(InkBox(turtle.Canvas(), kWholeCanvas), QRect(QPoint(100, 100), QPoint(100, 150)));
}

TEST(Turtle, LinesBeyondTheCanvasAreClipped) {
  struct Case {
    const char* name;
    QPoint from;
    QPoint to;
    QPoint onCanvas1;  // two pixels the line passes through
    QPoint onCanvas2;
  };
  // The diagonal rows go equally far in x and y, so the pixels can be worked out: from (400, 300),
  // x = 1000 is 600 further on, which gives y = 900. A line over the whole range is 2^32 - 1 long,
  // more than 32 bits with a sign can hold, so its length can't be computed in qint32.
  const std::vector<Case> cases = {
      {"to (5000, 300)", kHome, {5000, 300}, {1000, 300}, {1999, 300}},
      {"to (5000, 4900) at 45 degrees", kHome, {5000, 4900}, {1000, 900}, {1999, 1899}},
      {"to near 2^31 at 45 degrees", kHome, {kMax, kMax - 100}, {1000, 900}, {1999, 1899}},
      {"across the whole 32-bit range", {kMin, 1000}, {kMax, 1000}, {0, 1000}, {1999, 1000}},
      {"from far above to far below", {7, kMin}, {7, kMax}, {7, 0}, {7, 1999}},
  };
  for (const Case& c : cases) {
    Turtle turtle;
    turtle.TurtleGo(c.from.x(), c.from.y());
    turtle.SetPenDown(true);
    turtle.TurtleGo(c.to.x(), c.to.y());
    const QImage& canvas = turtle.Canvas();
    EXPECT_EQ(Rgb(canvas, c.onCanvas1.x(), c.onCanvas1.y()), 0u) << c.name;
    EXPECT_EQ(Rgb(canvas, c.onCanvas2.x(), c.onCanvas2.y()), 0u) << c.name;
    // Clipping concerns the drawing alone; the turtle itself stands at the full target.
    EXPECT_EQ(turtle.TurtlePoint(), c.to) << c.name;
  }
}

TEST(Turtle, LinesWhollyOffTheCanvasDrawNothing) {
  Turtle turtle;
  // A pen of 50 reaches 25 pixels to each side, so a line at x = -100 inks up to about x = -75 and
  // stays off the canvas. The second line runs along y = kMax, far below it.
  turtle.SetPenWidth(50);
  turtle.TurtleGo(-100, kMin);
  turtle.SetPenDown(true);
  turtle.TurtleGo(-100, kMax);
  turtle.TurtleGo(kMax, kMax);
  EXPECT_TRUE(InkBox(turtle.Canvas(), kWholeCanvas).isNull());
}

TEST(Turtle, PositionsWrapAroundThe32BitRange) {
  Turtle turtle;
  turtle.TurtleGo(kMax - 47, 5);
  turtle.SetPenDown(true);
  Steps(turtle, {{kRight, 90}, {kForward, 100}});
  // The target is kMax - 47 + 100, which is 53 past kMax. The first of those lands on kMin and the
  // other 52 go on from there.
  EXPECT_EQ(turtle.TurtlePoint(), QPoint(kMin + 52, 5));
  // The line goes to the wrapped point, so it crosses the canvas.
  EXPECT_EQ(Rgb(turtle.Canvas(), 1000, 5), 0u);

  Turtle up;
  up.Forward(kMin);  // 2^31 pixels down from y = 300
  EXPECT_EQ(up.TurtlePoint(), QPoint(400, 300 + kMin));
  // kMin has no positive counterpart in qint32, so going backward by it is an edge case of its
  // own. The two moves of 2^31 make 2^32 together, which is 0 after wrapping, and lead home.
  up.Backward(kMin);
  EXPECT_EQ(up.TurtlePoint(), kHome);
}

TEST(Turtle, PenColourIsPaletteEntryOfTheNumber) {
  struct Case {
    qint32 number;
    QRgb colour;
  };
  // The number picks one of 16 entries by its remainder, and a negative one counts back from the
  // end: -12 gives entry 4, the same red as 4 and 20, and -1 gives entry 15, as 255 does. The
  // colours are compared without alpha.
  const std::vector<Case> cases = {
      {4, 0xFF0000},  {20, 0xFF0000}, {16, 0x000000},  {1, 0x0000FF},   {10, 0xC0DCC0},
      {255, 0x808080}, {-1, 0x808080}, {-16, 0x000000}, {-12, 0xFF0000}, {kMin, 0x000000},
      {kMax, 0x808080},
  };
  for (const Case& c : cases) {
    Turtle turtle;
    turtle.SetPenColor(c.number);
    turtle.SetPenDown(true);
    turtle.Forward(50);
    EXPECT_EQ(turtle.PenColor().rgb() & RGB_MASK, c.colour) << c.number;
    EXPECT_EQ(Rgb(turtle.Canvas(), 400, 275), c.colour) << c.number;
  }
}

TEST(Turtle, PaletteIndexIsTheNonNegativeRemainder) {
  // The % operator of C++ keeps the sign of the dividend, so -17 % 16 is -1, where the index has
  // to be 15. kMin is a multiple of 16 and gives 0.
  const std::vector<std::pair<qint32, int>> cases = {
      {0, 0}, {15, 15}, {16, 0}, {17, 1}, {255, 15}, {-1, 15}, {-17, 15}, {kMin, 0}, {kMax, 15}};
  for (const auto& [number, index] : cases) EXPECT_EQ(PaletteIndex(number), index) << number;
}

TEST(Turtle, PenWidthSetsLineWidthAndIgnoresNegatives) {
  struct Case {
    std::vector<qint32> widths;  // set in this order
    qint32 kept;
    int drawn;
  };
  // Width 0 is kept as 0 yet draws one pixel. A negative width leaves the one before it in force:
  // 5 after {5, -3}, and the initial 1 after {-1}.
  const std::vector<Case> cases = {
      {{0}, 0, 1}, {{1}, 1, 1}, {{5}, 5, 5}, {{5, -3}, 5, 5}, {{-1}, 1, 1}, {{12}, 12, 12},
  };
  for (const Case& c : cases) {
    Turtle turtle;
    for (qint32 width : c.widths) turtle.SetPenWidth(width);
    turtle.SetPenDown(true);
    turtle.Forward(100);
    EXPECT_EQ(turtle.PenWidth(), c.kept);
    // Row 250 is halfway along the line from y = 300 to y = 200, away from the ends, so the run
    // measures the width of the pen.
    EXPECT_EQ(RunWidth(turtle.Canvas(), 400, 250), c.drawn) << c.kept;
  }
}

TEST(Turtle, HugePenWidthsDrawWithoutTrouble) {
  Turtle turtle;
  turtle.SetPenWidth(kMax);
  turtle.SetPenDown(true);
  turtle.Forward(10);
  EXPECT_EQ(turtle.PenWidth(), kMax);
  // A pen this wide covers the canvas from any point on it.
  const QImage& canvas = turtle.Canvas();
  EXPECT_EQ(Rgb(canvas, 0, 0), 0u);
  EXPECT_EQ(Rgb(canvas, 1999, 1999), 0u);
}

// What each of clean, home and reset keeps of a drawing turtle.
TEST(Turtle, ResetsKeepWhatTheirTableSays) {
  enum class Op { kClean, kHome, kReset };
  struct Case {
    const char* name;
    Op op;
    bool canvasWhite;
    bool atHome;
    bool upright;
    bool penDown;
    qint32 width;
    QRgb colour;
    bool visible;
  };
  // Clean whitens the canvas and keeps the turtle's state. Home resets the turtle and pen, shows
  // the turtle and leaves the drawing. Reset does the work of both, except that a hidden turtle
  // stays hidden.
  const std::vector<Case> cases = {
      {"clean", Op::kClean, true, false, false, true, 5, 0xFF0000, false},
      {"home", Op::kHome, false, true, true, false, 1, 0x000000, true},
      {"reset", Op::kReset, true, true, true, false, 1, 0x000000, false},
  };
  for (const Case& c : cases) {
    // Everything the table covers is first moved off its initial value, as a property still at its
    // default would look the same kept or reset. The steps end at (430, 250), facing right.
    Turtle turtle;
    turtle.SetPenDown(true);
    turtle.SetPenWidth(5);
    turtle.SetPenColor(4);
    turtle.SetTextSize(20);
    turtle.SetVisible(false);
    Steps(turtle, {{kForward, 50}, {kRight, 90}, {kForward, 30}});
    const QPoint moved = turtle.TurtlePoint();
    const double heading = turtle.Heading();
    switch (c.op) {
      case Op::kClean: turtle.ClearCanvas(); break;
      case Op::kHome: turtle.TurtleHome(); break;
      case Op::kReset: turtle.ResetCanvas(); break;
    }
    EXPECT_EQ(InkBox(turtle.Canvas(), kWholeCanvas).isNull(), c.canvasWhite) << c.name;
    EXPECT_EQ(turtle.TurtlePoint(), c.atHome ? kHome : moved) << c.name;
    EXPECT_EQ(turtle.CanvasCursor(), c.atHome ? kHome : moved) << c.name;
    EXPECT_EQ(turtle.Heading(), c.upright ? -std::numbers::pi / 2 : heading) << c.name;
    EXPECT_EQ(turtle.PenDown(), c.penDown) << c.name;
    EXPECT_EQ(turtle.PenWidth(), c.width) << c.name;
    EXPECT_EQ(turtle.PenColor().rgb() & RGB_MASK, c.colour) << c.name;
    EXPECT_EQ(turtle.Visible(), c.visible) << c.name;
    // The text size has no column because it outlasts all three operations.
    EXPECT_EQ(turtle.TextSize(), 20) << c.name;
  }
}

TEST(Turtle, CleanLeavesTheNextLineStartingAtTheTurtle) {
  Turtle turtle;
  turtle.SetPenDown(true);
  Steps(turtle, {{kForward, 50}, {kRight, 90}});
  turtle.ClearCanvas();
  turtle.Forward(10);
  // The line starts at (400, 250), where the turtle stood during the clear, and not at home.
  EXPECT_EQ(InkBox(turtle.Canvas(), kWholeCanvas), QRect(QPoint(400, 250), QPoint(410, 250)));
}

// A clear skips the fill when nothing was drawn since the last one: every
// kind of drawing in between must still be wiped, and a clear always
// reports the whole canvas as changed.
TEST(Turtle, EveryClearWipesWhatWasDrawnSinceTheLastOne) {
  Turtle turtle;
  turtle.SetTextSize(20);
  turtle.SetPenDown(true);
  // The last entry draws nothing: the clear after it may skip the fill but still has to report the
  // whole canvas.
  const std::vector<std::function<void()>> drawings = {
      [&] { turtle.Forward(30); },
      [&] { turtle.TurtleWrite(QStringLiteral("Ab")); },
      [&] { turtle.TurtleGo(1999, 5); },
      [] {},
  };
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < drawings.size(); ++i) {
      drawings[i]();
      round == 0 ? turtle.ClearCanvas() : turtle.ResetCanvas();
      // Reset lifts the pen, so without this the lines of the second round would draw nothing and
      // the check would prove nothing.
      turtle.SetPenDown(true);
      EXPECT_TRUE(InkBox(turtle.Canvas(), kWholeCanvas).isNull()) << round << ' ' << i;
      EXPECT_EQ(turtle.TakeDirtyRect(), kWholeCanvas) << round << ' ' << i;
    }
  }
}

TEST(Turtle, HomePointFollowsThePanelSize) {
  Turtle turtle;
  turtle.SetPanelSize(QSize(1001, 701));
  EXPECT_EQ(turtle.TurtlePoint(), kHome);  // a size change alone moves nothing
  turtle.TurtleHome();
  // Home is half the panel size in whole numbers, so the odd 1001 x 701 gives (500, 350).
  EXPECT_EQ(turtle.TurtlePoint(), QPoint(500, 350));
  turtle.SetPanelSize(QSize(640, 480));
  turtle.ResetCanvas();
  EXPECT_EQ(turtle.TurtlePoint(), QPoint(320, 240));
}

TEST(Turtle, DirtyRectCoversWhatChanged) {
  Turtle turtle;
  EXPECT_EQ(turtle.TakeDirtyRect(), kWholeCanvas);  // the first reset whitened it all
  // Taking the rect empties it, so a second call without drawing in between gets a null one.
  EXPECT_TRUE(turtle.TakeDirtyRect().isNull());

  turtle.SetPenDown(true);
  turtle.Forward(100);
  const QRect line = turtle.TakeDirtyRect();
  EXPECT_TRUE(line.contains(QRect(QPoint(400, 200), QPoint(400, 300))));
  // The line itself covers 1 x 101 pixels; the bounds leave 7 more each way for a margin, but
  // would catch a report of the whole canvas.
  EXPECT_LE(line.width(), 8);
  EXPECT_LE(line.height(), 108);

  turtle.Backward(50);  // pen up moves change nothing
  turtle.SetPenDown(false);
  turtle.Forward(50);
  // Going back by 50 ran over pixels that were inked already, and that still counts as a change.
  // The forward move after it, with the pen up, adds nothing.
  EXPECT_TRUE(turtle.TakeDirtyRect().contains(QRect(QPoint(400, 200), QPoint(400, 250))));
  EXPECT_TRUE(turtle.TakeDirtyRect().isNull());

  turtle.SetPenDown(true);
  turtle.TurtleGo(kMax, 200);
  // The rect may be larger than the line, so it is cut to the visible part of row 200 first;
  // equality then means that it covers that whole part.
  EXPECT_EQ(turtle.TakeDirtyRect() & QRect(QPoint(400, 200), QPoint(1999, 200)),
            QRect(QPoint(400, 200), QPoint(1999, 200)));
}

TEST(Turtle, TurnsRenderThePictureOnlyWhenItIsLookedAt) {
  Turtle turtle;
  EXPECT_EQ(turtle.TurtlePicture(), TurtleTemplate().ToImage());
  EXPECT_EQ(turtle.TurtlePicture().size(), QSize(60, 60));
  EXPECT_EQ(turtle.TurtlePicture().format(), QImage::Format_ARGB32);

  const quint64 before = turtle.PictureSerial();
  turtle.Forward(10);
  EXPECT_EQ(turtle.PictureSerial(), before);
  turtle.TurnRight(45);
  turtle.TurnRight(45);
  turtle.TurnLeft(0);  // a turn of 0 still counts as a new picture
  // The serial counts the turns themselves, before anyone asks for the picture; moving forward
  // left it alone.
  EXPECT_EQ(turtle.PictureSerial(), before + 3);

  Picture expected = TurtleTemplate();
  // An upright heading is -90 degrees, so adding 90 makes it a rotation by 0. The template is
  // rotated once by the total angle: two turns of 45 have to give the picture of a single rotation
  // by 90, not a rotated picture rotated again.
  RotatePicture(expected, turtle.Heading() * 180 / std::numbers::pi_v<long double> + 90);
  EXPECT_EQ(turtle.TurtlePicture(), expected.ToImage());

  turtle.TurtleHome();
  EXPECT_EQ(turtle.PictureSerial(), before + 4);
  EXPECT_EQ(turtle.TurtlePicture(), TurtleTemplate().ToImage());
}

// A copy of the canvas keeps what it showed: the lines drawn after it, thin
// ones and wide ones, go to the turtle's canvas alone, however often a copy
// is taken between them.
TEST(Turtle, CopiesOfTheCanvasStayAsTheyWere) {
  Turtle turtle;
  turtle.SetPenDown(true);
  turtle.Forward(10);
  std::vector<QImage> copies;
  std::vector<QImage> deepCopies;
  // The widths alternate between thin and wide lines, with a copy taken before each line.
  for (const qint32 width : {1, 1, 3, 0}) {
    copies.push_back(turtle.Canvas());
    // QImage copies share their pixels until one of them is written to, while copy() duplicates
    // them at once. Only the deep copy can therefore show whether a later line wrote into the
    // shared pixels.
    deepCopies.push_back(copies.back().copy());
    turtle.SetPenWidth(width);
    turtle.TurnRight(90);
    turtle.Forward(30);
  }
  for (std::size_t k = 0; k < copies.size(); ++k) EXPECT_TRUE(copies[k] == deepCopies[k]) << k;
  EXPECT_EQ(InkBox(copies.front(), kWholeCanvas), QRect(QPoint(400, 290), QPoint(400, 300)));
  // The turtle's own canvas has to have moved on, or unchanged copies would prove nothing.
  EXPECT_FALSE(turtle.Canvas() == copies.back());
}

TEST(Turtle, VisiblePartIsTheCanvasUnderThePanel) {
  Turtle turtle;
  turtle.SetPenDown(true);
  turtle.TurtleGo(100, 10);
  // The line runs on past the panel's right edge at 800, so the part has to be cut from a larger
  // drawing.
  turtle.TurtleGo(1999, 10);
  const QImage part = turtle.VisiblePart();
  EXPECT_EQ(part.size(), QSize(800, 600));
  EXPECT_EQ(part, turtle.Canvas().copy(0, 0, 800, 600));

  // A panel wider than the canvas shows white beyond it.
  turtle.SetPanelSize(QSize(2100, 50));
  const QImage wide = turtle.VisiblePart();
  EXPECT_EQ(wide.size(), QSize(2100, 50));
  // Column 1999 is the last one of the canvas and carries the line; column 2000 exists only in the
  // panel and has to be filled with white.
  EXPECT_EQ(Rgb(wide, 1999, 10), 0u);
  EXPECT_EQ(Rgb(wide, 2000, 10), kWhite);
  EXPECT_EQ(Rgb(wide, 2099, 49), kWhite);
}

}  // namespace
}  // namespace telvaro
