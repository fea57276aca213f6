/*
 * Checks one window in its two uses: a splash that Timer1 closes, and an about dialog that stays
 * until it is closed. ShowSplash and ShowAbout return only once the window has closed, so whatever
 * must happen meanwhile is put on a timer beforehand.
 */
#include "shell/about_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace telvaro {
namespace {

TEST(AboutWindow, HoldsTheProductPictureAndItsThreeLines) {
  TForm2 form2;
  EXPECT_EQ(form2.size(), QSize(547, 270));
  EXPECT_EQ(form2.windowTitle(), QString());
  const auto text = [&](const char* name) { return form2.findChild<QLabel*>(QLatin1StringView(name))->text(); };
  EXPECT_EQ(text("Label2"), QStringLiteral("Telvaro"));
  EXPECT_EQ(text("Label3"), QStringLiteral("Versiya 2.1 (beta 5)"));
  EXPECT_EQ(text("Label4"), QString::fromUtf8("Məktəblilər üçün proqramlaşdırma mühiti"));
  const QLabel* image1 = form2.findChild<QLabel*>(QStringLiteral("Image1"));
  EXPECT_EQ(image1->size(), QSize(240, 240));
  EXPECT_FALSE(image1->pixmap().isNull());
}

TEST(AboutWindow, TheSplashClosesOnItsTimer) {
  TForm2 form2;
  EXPECT_TRUE(form2.Timer1()->isActive());
  EXPECT_EQ(form2.Timer1()->interval(), TForm2::kSplashMilliseconds);
  // Shortens the wait to 50 ms, after the real interval has been checked.
  form2.Timer1()->start(50);
  form2.ShowSplash();
  EXPECT_FALSE(form2.isVisible());
  EXPECT_FALSE(form2.Timer1()->isActive());
}

TEST(AboutWindow, EscapeClosesTheSplashAtOnceAndItsTimerCannotCloseTheAboutDialogLater) {
  TForm2 form2;
  QTimer::singleShot(10, &form2, [&] { QTest::keyClick(&form2, Qt::Key_Escape); });
  form2.ShowSplash();
  EXPECT_FALSE(form2.isVisible());
  EXPECT_FALSE(form2.Timer1()->isActive());

  bool openAfterTheSplashTime = false;
  // Looks 200 ms after a full splash time, when a splash timer left running would already have
  // closed the dialog; close() then lets ShowAbout return.
  QTimer::singleShot(TForm2::kSplashMilliseconds + 200, [&] {
    openAfterTheSplashTime = form2.isVisible();
    form2.close();
  });
  form2.ShowAbout();
  EXPECT_TRUE(openAfterTheSplashTime);
  EXPECT_TRUE(form2.windowFlags().testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(form2.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

}  // namespace
}  // namespace telvaro
