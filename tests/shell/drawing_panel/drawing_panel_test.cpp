// The drawing panel's turtle marker: an arrow at the panel's edge that
// points to a turtle standing outside the visible part, with its
// coordinates on hover.

#include "shell/drawing_panel/drawing_panel.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QPaintEvent>
#include <QTest>
#include <QToolTip>

#include <cmath>
#include <memory>

#include "shell/shell_fixture.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

// A panel that remembers which parts it was asked to repaint.
class WatchedPanel : public DrawingPanel {
 public:
  using DrawingPanel::DrawingPanel;
  QRegion painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    painted += event->region();
    DrawingPanel::paintEvent(event);
  }
};

class DrawingPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.resize(300, 200);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }

  void Go(int x, int y) {
    turtle.TurtleGo(x, y);
    panel.ShowChanges();
    QCoreApplication::processEvents();
  }
  // The arrow's centre: half way between its tip and the middle of its back.
  static QPointF Centre(const QPolygonF& marker) { return (marker[0] + (marker[1] + marker[3]) / 2) / 2; }
  QPointF TurtleInPanel() const { return QPointF(turtle.TurtlePoint() + DrawingPanel::kCanvasOrigin); }

  Turtle turtle;
  WatchedPanel panel{turtle, nullptr};
};

constexpr QRgb kMarkerFill = 0xFF4A1C;

TEST_F(DrawingPanelTest, MarkerAtTheEdgePointsToATurtleOutside) {
  const struct {
    QPoint turtle;
    // The edges the marker keeps to: -1 left or top, 1 right or bottom, 0 neither.
    int sideX, sideY;
  } cases[] = {
      {{1900, 1900}, 1, 1}, {{1900, 100}, 1, 0}, {{100, 1900}, 0, 1},
      {{-50, 100}, -1, 0},  {{100, -50}, 0, -1}, {{-400, -300}, -1, -1},
  };
  const QRect visible = panel.contentsRect();
  for (const auto& c : cases) {
    Go(c.turtle.x(), c.turtle.y());
    const QPolygonF marker = panel.TurtleMarker();
    ASSERT_EQ(marker.size(), 4) << c.turtle.x() << "," << c.turtle.y();
    EXPECT_TRUE(visible.contains(marker.boundingRect().toAlignedRect())) << c.turtle.x() << "," << c.turtle.y();

    // The tip points along the line from the arrow to the turtle.
    const QPointF centre = Centre(marker);
    const QPointF tip = marker[0] - centre;
    const QPointF towards = TurtleInPanel() - centre;
    const double angle = std::atan2(tip.x() * towards.y() - tip.y() * towards.x(),
                                    tip.x() * towards.x() + tip.y() * towards.y());
    EXPECT_NEAR(angle, 0.0, 0.01) << c.turtle.x() << "," << c.turtle.y();

    // It keeps to the edges on the turtle's side, and follows the turtle
    // along the others.
    const auto nearSide = [](double position, int low, int high, int side, double turtleAt) {
      if (side < 0) return position - low < 20;
      if (side > 0) return high - position < 20;
      return std::abs(position - turtleAt) < 1;
    };
    EXPECT_TRUE(nearSide(centre.x(), visible.left(), visible.right(), c.sideX, TurtleInPanel().x()))
        << c.turtle.x() << "," << c.turtle.y() << " centre x " << centre.x();
    EXPECT_TRUE(nearSide(centre.y(), visible.top(), visible.bottom(), c.sideY, TurtleInPanel().y()))
        << c.turtle.x() << "," << c.turtle.y() << " centre y " << centre.y();

    // And it is painted there, over the canvas.
    EXPECT_EQ(panel.grab().toImage().pixel(centre.toPoint()) & 0xFFFFFF, kMarkerFill)
        << c.turtle.x() << "," << c.turtle.y();
  }
}

TEST_F(DrawingPanelTest, NoMarkerWhileTheTurtleIsInsideOrHidden) {
  Go(1900, 1900);
  ASSERT_FALSE(panel.TurtleMarker().isEmpty());
  const QPointF shownAt = Centre(panel.TurtleMarker());
  Go(150, 100);
  EXPECT_TRUE(panel.TurtleMarker().isEmpty());
  EXPECT_NE(panel.grab().toImage().pixel(shownAt.toPoint()) & 0xFFFFFF, kMarkerFill);
  // The last pixel column inside the frame still shows the turtle.
  Go(panel.contentsRect().right() - DrawingPanel::kCanvasOrigin.x(), 100);
  EXPECT_TRUE(panel.TurtleMarker().isEmpty());
  Go(panel.contentsRect().right() + 1 - DrawingPanel::kCanvasOrigin.x(), 100);
  EXPECT_FALSE(panel.TurtleMarker().isEmpty());

  turtle.SetVisible(false);
  Go(1900, 1900);
  EXPECT_TRUE(panel.TurtleMarker().isEmpty());
}

// A turtle moving outside repaints the marker's old and new place only, not
// the panel.
TEST_F(DrawingPanelTest, MovingTheMarkerRepaintsOnlyItsOldAndNewPlace) {
  Go(1900, 40);
  const QPointF before = Centre(panel.TurtleMarker());
  panel.painted = QRegion();
  Go(1900, 150);
  const QPointF after = Centre(panel.TurtleMarker());
  ASSERT_NE(before, after);
  EXPECT_TRUE(panel.painted.contains(before.toPoint()));
  EXPECT_TRUE(panel.painted.contains(after.toPoint()));
  EXPECT_FALSE(panel.painted.contains(QPoint(150, 100)));
  EXPECT_LT(panel.painted.boundingRect().width(), 40);

  panel.painted = QRegion();
  Go(1900, 150);
  EXPECT_TRUE(panel.painted.isEmpty());
}

TEST_F(DrawingPanelTest, HoveringTheMarkerTellsTheTurtlesCoordinates) {
  Go(1900, -30);
  const QPoint centre = Centre(panel.TurtleMarker()).toPoint();

  QHelpEvent elsewhere(QEvent::ToolTip, QPoint(150, 100), panel.mapToGlobal(QPoint(150, 100)));
  QCoreApplication::sendEvent(&panel, &elsewhere);
  EXPECT_FALSE(elsewhere.isAccepted());
  EXPECT_NE(QToolTip::text(), QStringLiteral("X: 1900, Y: -30"));

  QHelpEvent over(QEvent::ToolTip, centre, panel.mapToGlobal(centre));
  QCoreApplication::sendEvent(&panel, &over);
  EXPECT_TRUE(over.isAccepted());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("X: 1900, Y: -30"));
  QToolTip::hideText();
}

using MarkerInWindowTest = ShellTest;

// In the window, a run that sends the turtle off the panel shows the marker.
TEST_F(MarkerInWindowTest, ARunThatSendsTheTurtleAwayShowsTheMarker) {
  Run(QStringLiteral("go 1900,1900"));
  QCoreApplication::processEvents();
  DrawingPanel* panel = form->drawingPanel();
  const QPolygonF marker = panel->TurtleMarker();
  ASSERT_EQ(marker.size(), 4);
  const QPointF tip = marker[0] - (marker[1] + marker[3]) / 2;
  EXPECT_GT(tip.x(), 0);
  EXPECT_GT(tip.y(), 0);
  Run(QStringLiteral("go 100,100"));
  EXPECT_TRUE(panel->TurtleMarker().isEmpty());
}

}  // namespace
}  // namespace telvaro::testing
