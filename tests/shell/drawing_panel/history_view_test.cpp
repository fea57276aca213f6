// What the drawing panel shows of a run's history: lines that glow over the
// canvas without touching it, an earlier moment in place of the canvas and
// the turtle, clicks on canvas pixels, and the history slider along its
// bottom edge.

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QPainter>
#include <QTest>

#include "shell/drawing_panel/drawing_panel.h"
#include "shell/drawing_panel/history_bar.h"
#include "shell/shell_fixture.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

class HistoryViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.resize(300, 200);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }
  QImage Shown() { return panel.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // The panel point of a canvas point.
  static QPoint InPanel(QPoint canvas) { return canvas + DrawingPanel::kCanvasOrigin; }

  Turtle turtle;
  DrawingPanel panel{turtle, nullptr};
};

TEST_F(HistoryViewTest, GlowingLinesChangeTheViewNotTheCanvas) {
  turtle.SetVisible(false);
  turtle.TurtleGo(20, 30);
  turtle.SetPenDown(true);
  turtle.TurtleGo(120, 30);
  panel.ShowAll();
  const QImage canvas = turtle.Canvas().copy();
  const QImage before = Shown();

  panel.SetGlow({{{20, 30}, {120, 30}, 1}, {{200, 150}, {200, 150}, 1}}, {QRect(60, 100, 30, 12)});
  ASSERT_TRUE(panel.Glowing());
  const QImage glowing = Shown();
  // Along the line, on the one-point line's dot, in the text's box and a
  // little beside the line the view changes; far from them it does not.
  for (const QPoint p : {QPoint(70, 30), QPoint(70, 32), QPoint(200, 150), QPoint(75, 106)})
    EXPECT_NE(glowing.pixel(InPanel(p)), before.pixel(InPanel(p))) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(70, 40), QPoint(150, 60), QPoint(10, 150)})
    EXPECT_EQ(glowing.pixel(InPanel(p)), before.pixel(InPanel(p))) << p.x() << "," << p.y();
  // The line shows through the glow: darker than the glow beside it.
  EXPECT_LT(qGray(glowing.pixel(InPanel({70, 30}))), qGray(glowing.pixel(InPanel({70, 32}))));
  EXPECT_EQ(turtle.Canvas(), canvas);

  panel.SetGlow({}, {});
  EXPECT_FALSE(panel.Glowing());
  EXPECT_EQ(Shown(), before);
}

TEST_F(HistoryViewTest, AMomentReplacesTheCanvasAndTheTurtleUntilThePresentReturns) {
  turtle.TurtleGo(200, 150);
  panel.ShowAll();
  const QImage present = Shown();
  Turtle then;
  then.TurtleGo(10, 10);
  then.SetPenDown(true);
  then.TurtleGo(10, 20);
  then.SetPenDown(false);
  then.TurtleGo(100, 60);
  then.TurnRight(90);

  panel.ShowMoment(then);
  ASSERT_TRUE(panel.ShowingMoment());
  const QImage moment = Shown();
  EXPECT_EQ(moment.pixel(InPanel({10, 15})), qRgb(0, 0, 0));
  EXPECT_EQ(present.pixel(InPanel({10, 15})), qRgb(255, 255, 255));
  // The turtle picture stands at the moment's point, turned as it was then,
  // no longer at the turtle's own.
  const QRect thenRect(then.PictureTopLeftOnCanvas() + DrawingPanel::kCanvasOrigin, kPictureSizeInPanel);
  const QRect nowRect(turtle.PictureTopLeftOnCanvas() + DrawingPanel::kCanvasOrigin, kPictureSizeInPanel);
  QImage picture = then.TurtlePicture().convertToFormat(QImage::Format_ARGB32);
  QImage expected(kPictureSizeInPanel, QImage::Format_RGB32);
  expected.fill(Qt::white);
  {
    QPainter painter(&expected);
    painter.drawImage(0, 0, then.Canvas().copy(thenRect.translated(-DrawingPanel::kCanvasOrigin)));
    painter.drawImage(0, 0, picture);
  }
  EXPECT_EQ(moment.copy(thenRect), expected);
  EXPECT_EQ(moment.pixel(nowRect.center()), qRgb(255, 255, 255));

  // A later change of the moment's turtle shows when the moment is shown
  // again: hidden now, its picture goes.
  then.SetVisible(false);
  panel.ShowMoment(then);
  EXPECT_EQ(Shown().pixel(thenRect.center()), qRgb(255, 255, 255));

  panel.ShowPresent();
  EXPECT_FALSE(panel.ShowingMoment());
  EXPECT_EQ(Shown(), present);
}

TEST_F(HistoryViewTest, AClickTellsTheCanvasPixelADragDoesNot) {
  QSignalSpy clicks(&panel, &DrawingPanel::CanvasClicked);
  QTest::mouseClick(&panel, Qt::LeftButton, {}, InPanel({100, 80}));
  ASSERT_EQ(clicks.size(), 1);
  EXPECT_EQ(clicks[0][0].toPoint(), QPoint(100, 80));
  QTest::mouseClick(&panel, Qt::RightButton, {}, InPanel({100, 80}));
  QTest::mousePress(&panel, Qt::LeftButton, {}, InPanel({100, 80}));
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, InPanel({160, 80}));
  EXPECT_EQ(clicks.size(), 1);
}

TEST_F(HistoryViewTest, TheSliderStepsAndJumpsByKeyAndLeavesThePanelItsSize) {
  const QSize size = panel.size();
  HistoryBar* bar = panel.History();
  EXPECT_FALSE(bar->isVisible());
  panel.ShowHistory(40, 40);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(panel.size(), size);
  EXPECT_TRUE(panel.contentsRect().contains(bar->geometry()));
  EXPECT_EQ(bar->geometry().bottom(), panel.contentsRect().bottom());
  EXPECT_FALSE(bar->Stops()->isVisible());

  QSlider* slider = bar->Slider();
  QSignalSpy chosen(bar, &HistoryBar::StatementChosen);
  EXPECT_EQ(bar->Statement(), 40u);
  EXPECT_TRUE(bar->AtEnd());
  const struct {
    Qt::Key key;
    quint64 statement;
  } keys[] = {{Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_End, 40}, {Qt::Key_Left, 39}};
  for (const auto& k : keys) {
    QTest::keyClick(slider, k.key);
    EXPECT_EQ(bar->Statement(), k.statement);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen.takeLast()[0].toULongLong(), k.statement);
  }
  // Several moves before the event loop is free ask for the last alone.
  slider->setValue(5);
  slider->setValue(6);
  slider->setValue(7);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }));
  QTest::qWait(20);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toULongLong(), 7u);

  panel.HideHistory();
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(HistoryViewTest, TheSliderIsNamedInTheUiLanguageAndSaysWhereAHistoryStops) {
  HistoryBar* bar = panel.History();
  const struct {
    Language language;
    const char* name;
  } names[] = {{Language::Azerbaijani, "Çəkilişin tarixçəsi"},
               {Language::Russian, "История рисунка"},
               {Language::English, "Drawing history"}};
  for (const auto& n : names) {
    bar->ApplyLanguage(n.language);
    EXPECT_EQ(bar->Slider()->accessibleName(), QString::fromUtf8(n.name));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar->Slider());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(n.name));
  }
  panel.ShowHistory(9000000, 5000000);
  ASSERT_TRUE(bar->Stops()->isVisible());
  EXPECT_TRUE(bar->Stops()->text().contains(QStringLiteral("5000000"))) << bar->Stops()->text().toStdString();
  EXPECT_EQ(bar->Slider()->maximum(), 9000000);
}

}  // namespace
}  // namespace telvaro::testing
