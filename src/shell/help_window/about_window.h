#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

namespace telvaro {

// The about window. At start-up it is the splash: no border, closed by its
// timer after 2000 ms or at once by Escape. Later the About command shows it
// as an ordinary dialog with a title bar and a close box.
class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kSplashMilliseconds = 2000;

  explicit AboutWindow(QWidget* parent = nullptr);

  // Shows the splash modally until the timer or Escape closes it.
  void ShowSplash();
  // Gives the window its dialog border and shows it modally.
  void ShowAbout();

  QTimer* splashTimer() { return &splashTimer_; }

 private:
  void closeSplash();
  void BuildContent();
  void CentreOnScreen();

  QTimer splashTimer_;
};

}  // namespace telvaro
