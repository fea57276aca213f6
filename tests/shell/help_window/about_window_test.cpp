#include "shell/help_window/about_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace telvaro {
namespace {

TEST(AboutWindow, HoldsTheProductPictureAndItsThreeLines) {
  AboutWindow aboutWindow;
  EXPECT_EQ(aboutWindow.size(), QSize(547, 270));
  EXPECT_EQ(aboutWindow.windowTitle(), QString());
  const auto text = [&](const char* name) { return aboutWindow.findChild<QLabel*>(QLatin1StringView(name))->text(); };
  EXPECT_EQ(text("nameLabel"), QStringLiteral("Telvaro"));
  EXPECT_EQ(text("versionLabel"), QStringLiteral("Versiya 2.1 (beta 5)"));
  EXPECT_EQ(text("mottoLabel"), QString::fromUtf8("Məktəblilər üçün proqramlaşdırma mühiti"));
  const QLabel* productPicture = aboutWindow.findChild<QLabel*>(QStringLiteral("Image1"));
  EXPECT_EQ(productPicture->size(), QSize(240, 240));
  EXPECT_FALSE(productPicture->pixmap().isNull());
}

TEST(AboutWindow, TheSplashClosesOnItsTimer) {
  AboutWindow aboutWindow;
  EXPECT_TRUE(aboutWindow.splashTimer()->isActive());
  EXPECT_EQ(aboutWindow.splashTimer()->interval(), AboutWindow::kSplashMilliseconds);
  aboutWindow.splashTimer()->start(50);
  aboutWindow.ShowSplash();
  EXPECT_FALSE(aboutWindow.isVisible());
  EXPECT_FALSE(aboutWindow.splashTimer()->isActive());
}

// A slow start: the splash's time is up before the splash is shown. Qt
// handles pending events while it shows a splash screen outside the
// application's event loop, so the timer closes the splash there, before
// exec() has a loop of its own to end.
TEST(AboutWindow, ASplashWhoseTimeRanOutBeforeItShowedDoesNotHoldTheStart) {
  AboutWindow aboutWindow;
  QTest::qSleep(AboutWindow::kSplashMilliseconds + 100);
  bool heldUp = false;
  QTimer::singleShot(5000, &aboutWindow, [&] {
    heldUp = true;
    // A hidden dialog's done() would not end the loop that holds the test.
    aboutWindow.show();
    aboutWindow.done(QDialog::Rejected);
  });
  aboutWindow.ShowSplash();
  EXPECT_FALSE(heldUp);
  EXPECT_FALSE(aboutWindow.isVisible());
}

TEST(AboutWindow, EscapeClosesTheSplashAtOnceAndItsTimerCannotCloseTheAboutDialogLater) {
  AboutWindow aboutWindow;
  QTimer::singleShot(10, &aboutWindow, [&] { QTest::keyClick(&aboutWindow, Qt::Key_Escape); });
  aboutWindow.ShowSplash();
  EXPECT_FALSE(aboutWindow.isVisible());
  EXPECT_FALSE(aboutWindow.splashTimer()->isActive());

  bool openAfterTheSplashTime = false;
  QTimer::singleShot(AboutWindow::kSplashMilliseconds + 200, [&] {
    openAfterTheSplashTime = aboutWindow.isVisible();
    aboutWindow.close();
  });
  aboutWindow.ShowAbout();
  EXPECT_TRUE(openAfterTheSplashTime);
  EXPECT_TRUE(aboutWindow.windowFlags().testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(aboutWindow.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

}  // namespace
}  // namespace telvaro
