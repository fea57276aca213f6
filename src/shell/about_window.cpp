#include "shell/about_window.h"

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

TForm2::TForm2(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QString());
  setFixedSize(547, 270);
  BuildContent();
  timer1_.setSingleShot(true);
  timer1_.setInterval(kSplashMilliseconds);
  connect(&timer1_, &QTimer::timeout, this, &TForm2::Timer1Timer);
  // The timer counts from the window's creation, as the splash is shown
  // while the rest of the application is still being built.
  timer1_.start();
}

void TForm2::BuildContent() {
  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(4, 7, 537, 257);

  auto* image1 = new QLabel(panel);
  image1->setObjectName(QStringLiteral("Image1"));
  image1->setGeometry(8, 6, 240, 240);
  image1->setPixmap(QPixmap(QStringLiteral(":/icons/product.png")));
  image1->setScaledContents(true);

  AddLabel(panel, QStringLiteral("Telvaro"), {263, 6}, 32, false)->setObjectName(QStringLiteral("Label2"));
  AddLabel(panel, QStringLiteral("Versiya 2.1 (beta 5)"), {263, 51}, 15, true)->setObjectName(QStringLiteral("Label3"));
  QLabel* label4 = AddLabel(panel, QString::fromUtf8("Məktəblilər üçün proqramlaşdırma mühiti"), {263, 94}, 15, false);
  label4->setObjectName(QStringLiteral("Label4"));
  // The line wraps where the face is wider than the one it was laid out for.
  label4->setWordWrap(true);
  label4->setFixedWidth(264);
  label4->adjustSize();

  auto* bevel1 = new QFrame(panel);
  bevel1->setObjectName(QStringLiteral("Bevel1"));
  bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevel1->setGeometry(263, 217, 264, 2);
}

void TForm2::CentreOnScreen() {
  const QRect screen = this->screen()->availableGeometry();
  move(screen.center() - QPoint(width() / 2, height() / 2));
}

void TForm2::ShowSplash() {
  CentreOnScreen();
  exec();
  // Closed early by Escape: a late tick must not close the About dialog.
  timer1_.stop();
}

void TForm2::Timer1Timer() {
  timer1_.stop();
  if (isVisible()) done(QDialog::Accepted);
}

void TForm2::ShowAbout() {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QString());
  CentreOnScreen();
  exec();
}

}  // namespace telvaro
