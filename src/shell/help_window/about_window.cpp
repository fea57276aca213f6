#include "shell/help_window/about_window.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace telvaro {

namespace {

QLabel* AddLabel(QWidget* panel, const QString& text, QPoint place, int pixelSize, bool bold) {
  auto* label = new QLabel(text, panel);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  label->move(place);
  label->adjustSize();
  return label;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("aboutWindow"));
  setWindowTitle(QString());
  setFixedSize(547, 270);
  BuildContent();
  splashTimer_.setSingleShot(true);
  splashTimer_.setInterval(kSplashMilliseconds);
  connect(&splashTimer_, &QTimer::timeout, this, &AboutWindow::closeSplash);
  // The timer counts from the window's creation, as the splash is shown
  // while the rest of the application is still being built.
  splashTimer_.start();
}

void AboutWindow::BuildContent() {
  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(4, 7, 537, 257);

  auto* productPicture = new QLabel(panel);
  productPicture->setObjectName(QStringLiteral("Image1"));
  productPicture->setGeometry(8, 6, 240, 240);
  productPicture->setPixmap(QPixmap(QStringLiteral(":/icons/product.png")));
  productPicture->setScaledContents(true);

  AddLabel(panel, QStringLiteral("Telvaro"), {263, 6}, 32, false)->setObjectName(QStringLiteral("nameLabel"));
  AddLabel(panel, QStringLiteral("Versiya 2.1 (beta 5)"), {263, 51}, 15, true)->setObjectName(QStringLiteral("versionLabel"));
  QLabel* motto = AddLabel(panel, QString::fromUtf8("Məktəblilər üçün proqramlaşdırma mühiti"), {263, 94}, 15, false);
  motto->setObjectName(QStringLiteral("mottoLabel"));
  // The line wraps where the face is wider than the one it was laid out for.
  motto->setWordWrap(true);
  motto->setFixedWidth(264);
  motto->adjustSize();

  auto* bevel = new QFrame(panel);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevel->setGeometry(263, 217, 264, 2);
}

void AboutWindow::CentreOnScreen() {
  const QRect screen = this->screen()->availableGeometry();
  move(screen.center() - QPoint(width() / 2, height() / 2));
}

void AboutWindow::ShowSplash() {
  CentreOnScreen();
  // Before the application's event loop runs, Qt handles pending events
  // while it shows a splash screen: Escape, or the timer on a slow start, may
  // close the splash there, before exec() has a loop it could end. Shown
  // first, exec() finds the splash either gone or visible, and then only
  // enters its loop.
  show();
  if (isVisible()) exec();
  // Closed early by Escape: a late tick must not close the About dialog.
  splashTimer_.stop();
}

void AboutWindow::closeSplash() {
  splashTimer_.stop();
  if (isVisible()) done(QDialog::Accepted);
}

void AboutWindow::ShowAbout() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // The title bar stays blank: given an empty title, the X11 platform shows
  // the application's name instead.
  setWindowTitle(QStringLiteral(" "));
  CentreOnScreen();
  exec();
}

}  // namespace telvaro
