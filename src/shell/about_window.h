#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

namespace telvaro {

// The about window. At start-up it is the splash: no border, closed by its
// timer after 2000 ms or at once by Escape. Later the About command shows it
// as an ordinary dialog with a title bar and a close box.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kSplashMilliseconds = 2000;

  explicit TForm2(QWidget* parent = nullptr);

  // Shows the splash modally until the timer or Escape closes it.
  void ShowSplash();
  // Gives the window its dialog border and shows it modally.
  void ShowAbout();

  QTimer* Timer1() { return &timer1_; }

 private:
  void Timer1Timer();
  void BuildContent();
  void CentreOnScreen();

  QTimer timer1_;
};

}  // namespace telvaro
