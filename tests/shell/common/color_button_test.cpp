/*
 * Checks a push button with its own face, text and hover colours, both through its properties and
 * through the pixels it draws. The fixture places a 25 by 25 pixel button beside a plain one that
 * can take the focus away. Enter and Leave stand in for the mouse, Pixel and grab() read the drawn
 * result, and CountingButton shows whether a change led to a repaint. Tests that depend on focus
 * or posted paint events wait for them, as neither need take effect at once.
 */
#include "shell/common/color_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

namespace telvaro {
namespace {

// Counts its own paint events.
class CountingButton : public ColorButton {
 public:
  using ColorButton::ColorButton;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    ColorButton::paintEvent(event);
  }
};

// Sent straight to the widget and handled before the call returns, so the tests do not depend on
// where the real pointer is.
void Enter(QWidget* w) {
  QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(w, &event);
}

void Leave(QWidget* w) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(w, &event);
}

// grab() has the widget paint itself into a pixmap, so the pixel shows the current state without
// waiting for a pending update. It also goes through paintEvent.
QRgb Pixel(QWidget* w, QPoint p) { return w->grab().toImage().pixel(p); }

class ColorButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(100, 60);
    // The window is the parent and deletes both buttons with itself, so the fixture keeps plain
    // pointers.
    button = new CountingButton(QStringLiteral("7"), &window);
    button->setGeometry(10, 10, 25, 25);
    other = new QPushButton(&window);
    other->setGeometry(50, 10, 25, 25);
    window.show();
    // Paint events arrive only once the window is exposed, and the repaint counts need them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  QWidget window;
  CountingButton* button = nullptr;
  QPushButton* other = nullptr;
};

TEST_F(ColorButtonTest, StartsWithTheSystemButtonColours) {
  ColorButton fresh;
  EXPECT_EQ(fresh.BackColor(), fresh.palette().color(QPalette::Button));
  EXPECT_EQ(fresh.ForeColor(), fresh.palette().color(QPalette::ButtonText));
  EXPECT_EQ(fresh.HoverColor(), fresh.palette().color(QPalette::Button));
}

TEST_F(ColorButtonTest, HoverShowsTheHoverColourUntilTheMouseLeaves) {
  button->SetBackColor(Qt::white);
  button->SetHoverColor(Qt::yellow);
  // The middle column, on a row just inside the two-pixel frame.
  const QPoint centre(12, 3);
  Enter(button);
  // Hovering replaces the value BackColor() returns and not just what is drawn.
  EXPECT_EQ(button->BackColor(), QColor(Qt::yellow));
  EXPECT_EQ(Pixel(button, centre), qRgb(255, 255, 0));
  Leave(button);
  EXPECT_EQ(button->BackColor(), QColor(Qt::white));
  EXPECT_EQ(Pixel(button, centre), qRgb(255, 255, 255));
}

// Entering remembers the white face, and leaving puts that back over whatever was set meanwhile,
// here red.
TEST_F(ColorButtonTest, AColourSetWhileHoveringIsLostWhenTheMouseLeaves) {
  button->SetBackColor(Qt::white);
  button->SetHoverColor(Qt::yellow);
  Enter(button);
  button->SetBackColor(Qt::red);
  Leave(button);
  EXPECT_EQ(button->BackColor(), QColor(Qt::white));
}

// With no Enter before it there is no remembered colour to go back to, so cyan has to survive.
TEST_F(ColorButtonTest, ALeaveWithoutAnEnterKeepsTheFace) {
  button->SetBackColor(Qt::cyan);
  Leave(button);
  EXPECT_EQ(button->BackColor(), QColor(Qt::cyan));
}

TEST_F(ColorButtonTest, SettingAPropertyToItsValueDoesNotRepaint) {
  button->SetBackColor(Qt::blue);
  // Lets the repaint for the new blue happen first, so that it is already part of the count taken
  // next.
  QTest::qWait(20);
  const int before = button->paints;
  button->SetBackColor(Qt::blue);
  button->SetForeColor(button->ForeColor());
  button->SetHoverColor(button->HoverColor());
  // A repaint is only posted by a change, so an unwanted one would show in the count only after
  // events have run.
  QTest::qWait(20);
  EXPECT_EQ(button->paints, before);
  // A real change must raise the count; this shows that the unchanged count above was not due to
  // painting having stopped.
  button->SetForeColor(Qt::red);
  QTest::qWait(20);
  EXPECT_GT(button->paints, before);
}

TEST_F(ColorButtonTest, RaisedPressedAndFocusedFaces) {
  button->SetBackColor(Qt::red);
  const QPalette& pal = button->palette();
  const QRgb red = qRgb(255, 0, 0);

  window.activateWindow();
  other->setFocus();
  // The focus must be elsewhere before the raised face is read, or the focus outline would be
  // drawn over it. Window activation may take a while, hence the wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));

  // Raised: a two-pixel frame, the face inside it.
  QImage raised = button->grab().toImage();
  // On a side of 25 pixels, numbered 0 to 24, the frame takes 0, 1, 23 and 24, which leaves 2 to
  // 22 for the face.
  EXPECT_EQ(raised.pixel(2, 2), red);
  EXPECT_NE(raised.pixel(1, 1), red);
  EXPECT_EQ(raised.pixel(22, 22), red);
  EXPECT_NE(raised.pixel(23, 23), red);

  // Pressed: a shadow outline, a strip of button face at the top and left,
  // the face moved one pixel right and down.
  button->setDown(true);
  QImage pressed = button->grab().toImage();
  EXPECT_EQ(pressed.pixel(0, 0), pal.color(QPalette::Dark).rgb());
  EXPECT_EQ(pressed.pixel(0, 12), pal.color(QPalette::Dark).rgb());
  EXPECT_EQ(pressed.pixel(12, 0), pal.color(QPalette::Dark).rgb());
  EXPECT_EQ(pressed.pixel(1, 1), pal.color(QPalette::Button).rgb());
  EXPECT_EQ(pressed.pixel(2, 2), red);
  EXPECT_EQ(pressed.pixel(24, 24), red);  // the moved face covers the outline there
  // The button must be up again, or the focused picture would show the pressed face.
  button->setDown(false);

  // Focused: a window-frame outline around everything and a dotted focus
  // rectangle four pixels inside the edges.
  button->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
  QImage focused = button->grab().toImage();
  EXPECT_EQ(focused.pixel(0, 0), pal.color(QPalette::Shadow).rgb());
  EXPECT_EQ(focused.pixel(12, 24), pal.color(QPalette::Shadow).rgb());
  EXPECT_EQ(focused.pixel(3, 3), red);
  EXPECT_NE(focused.pixel(4, 4), red);
}

TEST_F(ColorButtonTest, ClicksAndKeyboardActivationAsAPushButton) {
  QSignalSpy clicked(button, &QPushButton::clicked);
  QTest::mouseClick(button, Qt::LeftButton);
  window.activateWindow();
  button->setFocus();
  // The key click is a press and a release, which a push button answers with one click, making two
  // with the mouse click before.
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicked.count(), 2);
  button->setEnabled(false);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 2);
}

}  // namespace
}  // namespace telvaro
