#include "turtle/thin_line.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <vector>

#include "canvas_probe.h"
#include "turtle/clip.h"
#include "turtle/turtle.h"

namespace telvaro {
namespace {

constexpr int kSize = 2000;
constexpr QRgb kInk = 0xFF1E90FF;

// Draws segments one at a time on two white canvases, with QPainter and the
// turtle's pen (one pixel, round caps, no antialiasing) on one and
// DrawThinLine on the other, and compares the pixels around each.
class Comparison {
 public:
  Comparison() : qt_(kSize, kSize, QImage::Format_RGB32), ours_(kSize, kSize, QImage::Format_RGB32) {
    qt_.fill(Qt::white);
    ours_.fill(Qt::white);
  }

  // QPainter::drawLine(QPoint, QPoint) for whole-pixel ends, as the turtle
  // draws lines whose ends lie near the canvas; the QLineF overload for
  // others.
  bool Same(double x1, double y1, double x2, double y2) {
    {
      QPainter painter(&qt_);
      painter.setPen(QPen(QColor::fromRgb(kInk), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      if (x1 == std::trunc(x1) && y1 == std::trunc(y1) && x2 == std::trunc(x2) && y2 == std::trunc(y2)) {
        painter.drawLine(QPoint(int(x1), int(y1)), QPoint(int(x2), int(y2)));
      } else {
        painter.drawLine(QLineF(x1, y1, x2, y2));
      }
    }
    DrawThinLine({reinterpret_cast<quint32*>(ours_.bits()), ours_.bytesPerLine() / 4, kSize, kSize}, x1, y1, x2,
                 y2, kInk);
    const QRect around = QRect(QPoint(int(std::floor(std::min(x1, x2))) - 2, int(std::floor(std::min(y1, y2))) - 2),
                               QPoint(int(std::ceil(std::max(x1, x2))) + 2, int(std::ceil(std::max(y1, y2))) + 2)) &
                         qt_.rect();
    bool same = true;
    inked_ = 0;
    for (int y = around.top(); y <= around.bottom(); ++y) {
      const QRgb* a = reinterpret_cast<const QRgb*>(qt_.constScanLine(y));
      QRgb* b = reinterpret_cast<QRgb*>(ours_.scanLine(y));
      QRgb* c = reinterpret_cast<QRgb*>(qt_.scanLine(y));
      for (int x = around.left(); x <= around.right(); ++x) {
        same = same && a[x] == b[x];
        inked_ += a[x] != 0xFFFFFFFF;
        b[x] = c[x] = 0xFFFFFFFF;
      }
    }
    return same;
  }
  int Inked() const { return inked_; }

 private:
  QImage qt_;
  QImage ours_;
  int inked_ = 0;
};

struct Line {
  double x1, y1, x2, y2;
};

std::ostream& operator<<(std::ostream& out, const Line& l) {
  return out << '(' << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ')';
}

// Every octant and both directions, the axes and the diagonals, single
// points, and lines cut at each edge and corner of the canvas, as the turtle
// draws them (ends in [-3, 2003], and beyond that already cut there).
TEST(ThinLine, SetsThePixelsQPainterSets) {
  std::vector<Line> lines = {
      {100, 100, 100, 100}, {0, 0, 0, 0},          {1999, 1999, 1999, 1999}, {-1, 5, -1, 5},
      {2000, 5, 2000, 5},   {100, 100, 101, 100},  {100, 100, 100, 101},     {100, 100, 101, 101},
      {100, 100, 99, 101},  {500, 500, 500, 200},  {500, 500, 800, 500},     {500, 500, 200, 500},
      {500, 500, 500, 800}, {500, 500, 800, 800},  {500, 500, 200, 200},     {500, 500, 800, 200},
      {500, 500, 200, 800}, {-3, -3, 2003, 2003},  {2003, -3, -3, 2003},     {-3, 1000, 2003, 1000},
      {1000, -3, 1000, 2003}, {-3, 0, 40, 0},      {0, -3, 0, 40},           {1999, -3, 1999, 40},
      {-3, 1999, 40, 1999}, {1960, 1999, 2003, 1999}, {2003, 1990, 1990, 2003}, {-2, 7, 9, -2},
      {-1.5, 3.25, 2003, 1200.75}, {1000.5, -3, 10.25, 2003}, {-3, -3, -3, 2003}, {2001, 5, 2001, 90},
      {2000, 5, 2000, 90},  {-1, 5, -1, 90},       {0, 5, 0, 90},            {1999.4, 3, 1999.6, 900},
  };
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -3; dy <= 3; ++dy) lines.push_back({1000, 1000, 1000.0 + dx, 1000.0 + dy});
  Comparison comparison;
  for (const Line& l : lines) EXPECT_TRUE(comparison.Same(l.x1, l.y1, l.x2, l.y2)) << l;
  // The table draws something: a comparison of two blank canvases proves nothing.
  EXPECT_TRUE(comparison.Same(10, 10, 30, 17));
  EXPECT_GT(comparison.Inked(), 0);
}

// Many random lines: short ones anywhere (most turtle lines are a few
// pixels), long ones, and lines that end near or beyond an edge.
TEST(ThinLine, SetsThePixelsQPainterSetsForRandomLines) {
  std::mt19937 random(20241216);
  std::uniform_int_distribution<int> anywhere(-3, 2003);
  std::uniform_int_distribution<int> nearEdge(-3, 6);
  std::uniform_int_distribution<int> step(-12, 12);
  std::uniform_real_distribution<double> fraction(0, 1);
  Comparison comparison;
  int inked = 0;
  for (int i = 0; i < 30000; ++i) {
    Line l;
    const double x = anywhere(random);
    const double y = anywhere(random);
    // Long lines are few: each is compared over its whole bounding box.
    switch (i % 50 == 1 ? 1 : i % 2 == 0 ? 0 : i % 4 == 1 ? 2 : 3) {
      case 0:
        l = {x, y, x + step(random), y + step(random)};
        break;
      case 1:
        l = {x, y, double(anywhere(random)), double(anywhere(random))};
        break;
      case 2: {
        const double e = random() % 2 ? nearEdge(random) : 2000 - nearEdge(random);
        l = random() % 2 ? Line{e, y, e + step(random), y + step(random) * 20}
                         : Line{x, e, x + step(random) * 20, e + step(random)};
        break;
      }
      default:
        l = {x + fraction(random), -3, x + step(random) * 30 + fraction(random), nearEdge(random) * 30.0};
        break;
    }
    l.x1 = std::clamp(l.x1, -3.0, 2003.0);
    l.y1 = std::clamp(l.y1, -3.0, 2003.0);
    l.x2 = std::clamp(l.x2, -3.0, 2003.0);
    l.y2 = std::clamp(l.y2, -3.0, 2003.0);
    ASSERT_TRUE(comparison.Same(l.x1, l.y1, l.x2, l.y2)) << i << ' ' << l;
    inked += comparison.Inked() > 0;
  }
  EXPECT_GT(inked, 25000);
}

// Lines between whole coordinates take a shorter way, which has to set what
// the general form sets: ends on and around every edge, inside the part
// that is drawn without cutting and beyond it, and single points. The image
// of the shorter way lies in a larger one whose frame must stay white: no
// pixel is set beyond the image.
TEST(ThinLine, WholeEndsSetWhatTheGeneralFormSets) {
  constexpr int kSmall = 40;
  constexpr int kFrame = 8;
  QImage general(kSmall, kSmall, QImage::Format_RGB32);
  QImage framed(kSmall + 2 * kFrame, kSmall + 2 * kFrame, QImage::Format_RGB32);
  const PixelRows generalRows{reinterpret_cast<quint32*>(general.bits()), general.bytesPerLine() / 4, kSmall, kSmall};
  const qsizetype stride = framed.bytesPerLine() / 4;
  const PixelRows wholeRows{reinterpret_cast<quint32*>(framed.bits()) + kFrame * stride + kFrame, stride, kSmall,
                            kSmall};
  const QRect inner(kFrame, kFrame, kSmall, kSmall);
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> coordinate(-6, kSmall + 6);
  std::uniform_int_distribution<int> step(-3, 3);
  int inked = 0;
  for (int i = 0; i < 20000; ++i) {
    const QPoint from(coordinate(random), coordinate(random));
    const QPoint to = i % 2 ? QPoint(coordinate(random), coordinate(random))
                            : from + QPoint(step(random), step(random));
    general.fill(Qt::white);
    framed.fill(Qt::white);
    DrawThinLine(generalRows, from.x(), from.y(), to.x(), to.y(), kInk);
    DrawThinLine(wholeRows, from, to, kInk);
    const Line line{double(from.x()), double(from.y()), double(to.x()), double(to.y())};
    ASSERT_TRUE(general == framed.copy(inner)) << i << ' ' << line;
    ASSERT_EQ(test::InkBox(framed, framed.rect()), test::InkBox(framed, inner)) << i << ' ' << line;
    inked += !test::InkBox(general, general.rect()).isNull();
  }
  EXPECT_GT(inked, 15000);
}

}  // namespace
}  // namespace telvaro

namespace telvaro {
namespace {

// Moves the turtle and draws each of its lines on a reference canvas with
// QPainter as the turtle drew them before it had a rasteriser of its own:
// ends within the canvas widened by the pen width and 2 pixels as whole
// points, other lines cut to that square first.
class ReferenceDrawing {
 public:
  ReferenceDrawing(Turtle& turtle, int penWidth)
      : turtle_(turtle), reference_(kSize, kSize, QImage::Format_RGB32), margin_(penWidth + 2) {
    reference_.fill(Qt::white);
    painter_.begin(&reference_);
    painter_.setPen(QPen(turtle.PenColor(), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
  void Forward(qint32 distance) {
    const QPoint from = turtle_.CanvasCursor();
    turtle_.Forward(distance);
    Draw(from, turtle_.TurtlePoint());
  }
  void TurtleGo(qint32 x, qint32 y) {
    const QPoint from = turtle_.CanvasCursor();
    turtle_.TurtleGo(x, y);
    Draw(from, turtle_.TurtlePoint());
  }
  void TurnRight(qint32 degrees) { turtle_.TurnRight(degrees); }
  const QImage& Reference() {
    painter_.end();
    return reference_;
  }

 private:
  bool Near(QPoint p) const {
    return p.x() >= -margin_ && p.x() <= kSize + margin_ && p.y() >= -margin_ && p.y() <= kSize + margin_;
  }
  void Draw(QPoint from, QPoint to) {
    if (Near(from) && Near(to)) {
      painter_.drawLine(from, to);
      return;
    }
    Segment s{double(from.x()), double(from.y()), double(to.x()), double(to.y())};
    if (ClipSegment(s, -margin_, kSize + margin_, -margin_, kSize + margin_))
      painter_.drawLine(QLineF(s.x0, s.y0, s.x1, s.y1));
  }

  Turtle& turtle_;
  QImage reference_;
  QPainter painter_;
  int margin_;
};

// The turtle's canvas after the standard workloads, W1 (100,000 one-pixel
// steps), W2 (ever longer lines, far beyond the canvas) and W4 (circles),
// and after walks that cross every edge with either thin pen, is QPainter's
// pixel for pixel.
TEST(ThinLine, TurtleCanvasesOfTheWorkloadsAreQPaintersPixelForPixel) {
  struct Workload {
    const char* name;
    int penWidth;
    std::function<void(ReferenceDrawing&)> run;
  };
  auto edges = [](ReferenceDrawing& d) {
    for (int i = 0; i < 3000; ++i) {
      d.Forward(37 + i % 1500);
      d.TurnRight(97 + i % 7);
    }
    d.TurtleGo(-1, -1);
    d.TurtleGo(2000, 2000);
    d.TurtleGo(1999, 0);
    d.Forward(0);
    d.TurtleGo(-3, 2003);
    d.TurtleGo(-4, 500);
  };
  const std::vector<Workload> workloads = {
      {"W1", 1,
       [](ReferenceDrawing& d) {
         for (int i = 0; i < 100000; ++i) {
           d.Forward(1);
           d.TurnRight(1);
         }
       }},
      {"W2", 1,
       [](ReferenceDrawing& d) {
         for (int i = 1; i <= 2000; ++i) {
           d.Forward(i);
           d.TurnRight(91);
         }
       }},
      {"W4", 1,
       [](ReferenceDrawing& d) {
         for (int c = 0; c < 36; ++c) {
           for (int i = 0; i < 360; ++i) {
             d.Forward(2);
             d.TurnRight(1);
           }
           d.TurnRight(10);
         }
       }},
      {"edges, width 1", 1, edges},
      {"edges, width 0", 0, edges},
  };
  QImage blank(kSize, kSize, QImage::Format_RGB32);
  blank.fill(Qt::white);
  for (const Workload& w : workloads) {
    Turtle turtle;
    turtle.SetPenWidth(w.penWidth);
    turtle.SetPenColor(4);
    turtle.SetPenDown(true);
    ReferenceDrawing drawing(turtle, w.penWidth);
    w.run(drawing);
    const QImage& reference = drawing.Reference();
    EXPECT_FALSE(reference == blank) << w.name;
    EXPECT_TRUE(turtle.Canvas() == reference) << w.name;
  }
}

}  // namespace
}  // namespace telvaro
