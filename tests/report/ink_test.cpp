// The ink of a drawing: the part a report shows, and how alike two drawings are.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>

#include "report/ink.h"

namespace {

using telvaro::InkDrawing;
using telvaro::InkPart;
using telvaro::Similarity;

// Draws small figures on white canvases and checks how their ink is cut out and scored against
// other ink. The tests paint through Canvas, then either look at the size and pixels InkPart
// returns or let Compare turn two pictures into InkDrawings and score them from 0 to 100. Lines
// are drawn with the painter's default pen, black and one pixel wide, unless a test sets another,
// so expected sizes can be counted in whole pixels.
QImage Canvas(const std::function<void(QPainter&)>& draw, QSize size = {400, 400}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  draw(painter);
  return image;
}

// Both ends of a line are drawn, so a side of 100 covers 101 pixels; the expected sizes count on
// this.
void Square(QPainter& p, QPoint at, int side = 100) {
  p.drawLine(at, at + QPoint(side, 0));
  p.drawLine(at + QPoint(side, 0), at + QPoint(side, side));
  p.drawLine(at + QPoint(side, side), at + QPoint(0, side));
  p.drawLine(at + QPoint(0, side), at);
}

int Compare(const QImage& a, const QImage& b) { return Similarity(InkDrawing(a), InkDrawing(b)); }

// Checks the cut-out's size in each case and, for the square, that ink starts right after the
// margin.
TEST(InkPart, IsTheInkWithAMarginCutAtTheCanvas) {
  const QImage middle = InkPart(Canvas([](QPainter& p) { Square(p, {50, 60}); }));
  EXPECT_EQ(middle.size(), QSize(101 + 2 * telvaro::kInkMargin, 101 + 2 * telvaro::kInkMargin));
  EXPECT_EQ(middle.pixel(telvaro::kInkMargin, telvaro::kInkMargin), qRgb(0, 0, 0));
  EXPECT_EQ(middle.pixel(telvaro::kInkMargin - 1, telvaro::kInkMargin), qRgb(255, 255, 255));

  const QImage corner = InkPart(Canvas([](QPainter& p) { p.drawLine(0, 0, 5, 0); }));
  // The line covers 6 by 1 pixels in the canvas's corner, so there is room for a margin only on
  // the right and below.
  EXPECT_EQ(corner.size(), QSize(6 + telvaro::kInkMargin, 1 + telvaro::kInkMargin));

  // Only the part a run drew on is searched.
  const QImage twoDots = Canvas([](QPainter& p) {
    p.drawPoint(30, 30);
    p.drawPoint(300, 300);
  });
  EXPECT_EQ(InkPart(twoDots, QRect(250, 250, 100, 100)).size(), QSize(1 + 2 * telvaro::kInkMargin, 1 + 2 * telvaro::kInkMargin));
  // From 30 to 300 with both ends counted is 271 pixels. The search limited to the lower right
  // found only the second dot, hence the 1 above.
  EXPECT_EQ(InkPart(twoDots).size(), QSize(271 + 2 * telvaro::kInkMargin, 271 + 2 * telvaro::kInkMargin));
  // An empty rectangle means nothing was drawn, so the dots are passed over and the blank picture
  // is returned.
  EXPECT_EQ(InkPart(twoDots, QRect()).size(), QSize(telvaro::kEmptyDrawingSide, telvaro::kEmptyDrawingSide));

  const QImage empty = InkPart(Canvas([](QPainter&) {}));
  EXPECT_EQ(empty.size(), QSize(telvaro::kEmptyDrawingSide, telvaro::kEmptyDrawingSide));
  // The blank picture must not itself count as ink when it is read back.
  EXPECT_TRUE(InkDrawing(empty).Empty());
}

// Each row gives the range its score must fall in; equal bounds demand an exact score. Position
// does not count, but size does.
TEST(Similarity, RanksDrawingsAsATeacherWould) {
  const QImage model = Canvas([](QPainter& p) { Square(p, {50, 50}); });
  struct Row {
    const char* what;
    std::function<void(QPainter&)> draw;
    int low, high;
  };
  const Row rows[] = {
      {"the same drawing", [](QPainter& p) { Square(p, {50, 50}); }, 100, 100},
      {"the same drawing elsewhere", [](QPainter& p) { Square(p, {210, 130}); }, 100, 100},
      {"an extra line", [](QPainter& p) { Square(p, {50, 50}); p.drawLine(50, 50, 150, 150); }, 60, 90},
      {"an extra line that widens it to the left",
       [](QPainter& p) { Square(p, {150, 50}); p.drawLine(150, 100, 20, 100); }, 60, 90},
      {"a side missing", [](QPainter& p) { p.drawLine(50, 50, 150, 50); p.drawLine(150, 50, 150, 150); p.drawLine(150, 150, 50, 150); }, 60, 90},
      {"a smaller square", [](QPainter& p) { Square(p, {50, 50}, 50); }, 15, 60},
      {"nothing", [](QPainter&) {}, 0, 0},
  };
  for (const Row& r : rows) {
    const QImage drawing = Canvas(r.draw);
    const int score = Compare(drawing, model);
    EXPECT_GE(score, r.low) << r.what;
    EXPECT_LE(score, r.high) << r.what;
    EXPECT_EQ(Compare(model, drawing), score) << r.what << ": the order of the two does not matter";
  }
  // Two empty drawings are alike, while an empty one against a square scores 0 in the table above.
  EXPECT_EQ(Compare(Canvas([](QPainter&) {}), Canvas([](QPainter&) {})), 100);
}

TEST(Similarity, NearMeansWithinTwoPixels) {
  // The square around the line holds the drawing in place. A line alone would score the same at
  // any height, as position does not count.
  const auto crossed = [](int y) {
    return Canvas([y](QPainter& p) {
      Square(p, {50, 50});
      p.drawLine(50, y, 150, y);
    });
  };
  EXPECT_EQ(Compare(crossed(102), crossed(100)), 100);
  EXPECT_EQ(Compare(crossed(98), crossed(100)), 100);
  // Three pixels away is the first distance that counts as different; 102 and 98 above are both
  // two away from 100.
  EXPECT_LT(Compare(crossed(103), crossed(100)), 100);
}

// The model is already cut to its ink and the other picture is a whole canvas of another size, so
// neither cropping nor canvas size may change the score.
TEST(Similarity, ReadsTheInkOfAnyColourOnWhiteAndOfCroppedPictures) {
  const QImage model = InkPart(Canvas([](QPainter& p) { Square(p, {50, 50}); }));
  const QImage red = Canvas([](QPainter& p) {
    // Pure red is as bright as white in the red channel, so ink can't be told from paper by that
    // channel alone.
    p.setPen(Qt::red);
    Square(p, {300, 10}, 100);
  }, {500, 200});
  EXPECT_EQ(Compare(red, model), 100);
  // This format has three bytes to a pixel instead of four, so the ink must be read according to
  // the picture's format.
  EXPECT_EQ(Compare(red.convertToFormat(QImage::Format_RGB888), model), 100);
}

}  // namespace
