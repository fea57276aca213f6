// gui_bench: a program run in the main window against the same run without
// a window, and how long Stop takes to end a run.
//
//   gui_bench [--repeats N] [--program TEXT]
//
// Runs on whatever platform Qt is given (offscreen, or xcb under Xvfb).
// Prints the best of N runs in the window and without it, their ratio, and
// the longest time from a Stop request to the end of the run.

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "interpreter/engine_host.h"
#include "interpreter/interpreter.h"
#include "interpreter/program_file.h"
#include "music/music_port.h"
#include "no_dialogs.h"
#include "shell/common/dialogs.h"
#include "shell/drawing_panel/drawing_panel.h"
#include "shell/main_window/main_window.h"
#include "turtle/turtle.h"

namespace {

using namespace telvaro;
using Clock = std::chrono::steady_clock;

const char* const kW1 = "pendown repeat 100000 [forward 1 right 1]";
const char* const kLongRun = "pendown repeat 100000000 [forward 1 right 1]";
constexpr auto kStopAfter = std::chrono::milliseconds(300);

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What the command-line runner gives a program: no window, no waiting.
class HeadlessHost : public EngineHost {
 public:
  void AddReport(const Report&) override {}
  Language UiLanguage() const override { return Language::Azerbaijani; }
  void Wait(int) override {}
  MusicPort& Music() override { return music_; }

 private:
  SilentMusicPort music_;
};

double RunHeadless(const QString& program, QSize panel) {
  HeadlessHost host;
  Turtle turtle;
  turtle.SetPanelSize(panel);
  turtle.ResetCanvas();
  Interpreter interpreter(turtle, host);
  const auto start = Clock::now();
  interpreter.Run(SplitProgramLines(program));
  return Seconds(Clock::now() - start);
}

// Runs the window's event loop, which drives the run, until the run ends.
void WaitForTheEnd(MainWindow& form) {
  if (!form.Running()) return;
  QEventLoop loop;
  QObject::connect(&form, &MainWindow::RunFinished, &loop, &QEventLoop::quit);
  loop.exec();
}

double RunInWindow(MainWindow& form, const QString& program) {
  // A reset canvas, as the headless run has.
  form.turtle().ResetCanvas();
  form.drawingPanel()->ShowAll();
  form.codeEdit()->setPlainText(program);
  // The reset's repaint is not part of the run.
  QTest::qWait(100);
  const auto start = Clock::now();
  form.runProgram();
  WaitForTheEnd(form);
  return Seconds(Clock::now() - start);
}

// From the moment another thread asks for Stop, as a click arriving from the
// window system does, to the end of the run.
double StopLatency(MainWindow& form) {
  form.codeEdit()->setPlainText(QString::fromLatin1(kLongRun));
  Clock::time_point requested;
  std::thread clicker([&] {
    std::this_thread::sleep_for(kStopAfter);
    requested = Clock::now();
    QMetaObject::invokeMethod(&form, "stopProgram", Qt::QueuedConnection);
  });
  form.runProgram();
  WaitForTheEnd(form);
  const auto ended = Clock::now();
  clicker.join();
  return Seconds(ended - requested);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int repeats = 3;
  QString program = QString::fromLatin1(kW1);
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == u"--repeats") repeats = std::max(1, args[i + 1].toInt());
    if (args[i] == u"--program") program = args[i + 1];
  }

  NoDialogs dialogs;
  MainWindow form(dialogs);
  form.resize(form.screen()->availableSize());
  form.showMaximized();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "gui_bench: the window was not shown\n");
    return 1;
  }
  QTest::qWait(200);
  const QSize panel = form.drawingPanel()->size();

  double window = 1e9;
  double headless = 1e9;
  double stop = 0;
  for (int i = 0; i < repeats; ++i) {
    headless = std::min(headless, RunHeadless(program, panel));
    window = std::min(window, RunInWindow(form, program));
    stop = std::max(stop, StopLatency(form));
  }
  std::printf("platform      %s, panel %dx%d\n", qPrintable(QGuiApplication::platformName()), panel.width(),
              panel.height());
  std::printf("without window %8.3f s (best of %d)\n", headless, repeats);
  std::printf("in the window  %8.3f s (best of %d)\n", window, repeats);
  std::printf("ratio          %8.2f\n", window / headless);
  std::printf("stop latency   %8.1f ms (worst of %d)\n", stop * 1000, repeats);
  return 0;
}
