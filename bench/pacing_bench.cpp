// pacing_bench: watched runs in the main window.
//
//   pacing_bench [--repeats N]
//
// - A run of 100 statements at 20 statements a second: its length (5 s
//   asked for, within 5 %).
// - Stop in the middle of a glide: the time from the request to the end of
//   the run (100 ms asked for at most).
// - Frames while statements glide and the highlight moves through a
//   program of 2,000 lines, at 4 and at 1 statement a second: glide frames
//   painted per second of glide, and the longest gap between two of them
//   (30 frames a second asked for at least, so gaps below 33 ms).
// Runs on whatever platform Qt is given (offscreen, or xcb under Xvfb).

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "interpreter/interpreter.h"
#include "no_dialogs.h"
#include "shell/common/dialogs.h"
#include "shell/drawing_panel/drawing_panel.h"
#include "shell/main_window/main_window.h"
#include "shell/runs/run_controller.h"
#include "turtle/turtle.h"

namespace {

using namespace telvaro;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Reset(MainWindow& form, const QString& program) {
  form.turtle().ResetCanvas();
  form.drawingPanel()->ShowAll();
  form.codeEdit()->setPlainText(program);
  QTest::qWait(100);
}

// Runs the window's event loop until the run under way has ended.
void WaitForTheEnd(MainWindow& form) {
  while (form.Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

double HundredStatements(MainWindow& form) {
  // 1 + 33 passes of 3: 100 statements.
  Reset(form, QStringLiteral("repeat 33 [pendown forward 3 right 7]"));
  form.action(QStringLiteral("fastSpeedAction"))->trigger();
  const auto start = Clock::now();
  form.runProgram();
  WaitForTheEnd(form);
  const double length = Seconds(Clock::now() - start);
  if (form.interpreter().StatementsExecuted() != 100) std::fprintf(stderr, "pacing_bench: not 100 statements\n");
  return length;
}

// A click on Stop arrives from the window system, on another thread, while
// a long line glides.
double StopInAGlide(MainWindow& form, int attempt) {
  Reset(form, QStringLiteral("pendown repeat 1000 [forward 300 right 170]"));
  form.action(QStringLiteral("verySlowSpeedAction"))->trigger();
  form.runProgram();
  Clock::time_point requested;
  // Somewhere in the glide of the third statement, a different place each time.
  const auto after = std::chrono::milliseconds(2000 + 80 * (attempt % 8));
  std::thread clicker([&] {
    std::this_thread::sleep_for(after);
    requested = Clock::now();
    QMetaObject::invokeMethod(&form, "stopProgram", Qt::QueuedConnection);
  });
  WaitForTheEnd(form);
  const auto ended = Clock::now();
  clicker.join();
  return Seconds(ended - requested);
}

// Counts the paints of the glide view while a move or a turn glides: from
// the statement's start to the moment the drawing shows its end.
class FrameCounter : public QObject {
 public:
  explicit FrameCounter(RunController& controller) {
    connect(&controller, &RunController::StatementRun, this, [this] {
      gliding_ = true;
      glideFrames_ = 0;
      glideGap_ = {};
      last_ = start_ = Clock::now();
    });
    connect(&controller, &RunController::StateShown, this, [this, &controller] {
      if (!gliding_) return;
      gliding_ = false;
      // Other statements hold the drawing still: nothing to paint.
      if (controller.Glide().Current().kind == Glide::Kind::Hold) return;
      const auto now = Clock::now();
      frames += glideFrames_;
      longestGap = std::max({longestGap, glideGap_, now - last_});
      glideTime += now - start_;
    });
  }
  int frames = 0;
  Clock::duration glideTime{};
  Clock::duration longestGap{};

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || !gliding_) return false;
    const auto now = Clock::now();
    ++glideFrames_;
    glideGap_ = std::max(glideGap_, now - last_);
    last_ = now;
    return false;
  }

 private:
  bool gliding_ = false;
  int glideFrames_ = 0;
  Clock::duration glideGap_{};
  Clock::time_point start_;
  Clock::time_point last_;
};

struct FrameFigures {
  double perSecond;
  double longestGapMs;
};

// A program of 2,000 lines with its statements 31 lines apart, so that the
// highlight scrolls the code section for every statement.
FrameFigures GlideFrames(MainWindow& form, const char* speed, int seconds) {
  const QString gap(31, QLatin1Char('\n'));
  QString program = QStringLiteral("pendown") + gap;
  for (int i = 0; i < 32; ++i) program += QStringLiteral("forward 150") + gap + QStringLiteral("right 100") + gap;
  Reset(form, program);
  form.action(QLatin1StringView(speed))->trigger();
  QWidget* glide = form.drawingPanel()->findChild<QWidget*>(QStringLiteral("glideView"));
  FrameCounter counter(form.runController());
  glide->installEventFilter(&counter);
  form.runProgram();
  QTest::qWait(seconds * 1000);
  glide->removeEventFilter(&counter);
  form.stopProgram();
  const double glideSeconds = Seconds(counter.glideTime);
  return {glideSeconds > 0 ? counter.frames / glideSeconds : 0, Seconds(counter.longestGap) * 1000};
}

}  // namespace

int main(int argc, char** argv) {
  // The window keeps recovery copies of unsaved code in the user's data
  // folder; the benchmark's programs go to a folder of their own.
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
  QApplication app(argc, argv);
  int repeats = 3;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i + 1 < args.size(); i += 2)
    if (args[i] == u"--repeats") repeats = std::max(1, args[i + 1].toInt());

  NoDialogs dialogs;
  MainWindow form(dialogs);
  form.resize(form.screen()->availableSize());
  form.showMaximized();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "pacing_bench: the window was not shown\n");
    return 1;
  }
  QTest::qWait(700);

  std::vector<double> lengths;
  double worstStop = 0;
  for (int i = 0; i < repeats; ++i) {
    lengths.push_back(HundredStatements(form));
    worstStop = std::max(worstStop, StopInAGlide(form, i));
  }
  const FrameFigures slow = GlideFrames(form, "slowSpeedAction", 5);
  const FrameFigures verySlow = GlideFrames(form, "verySlowSpeedAction", 6);
  std::printf("platform              %s\n", qPrintable(QGuiApplication::platformName()));
  std::printf("100 statements at 20/s");
  for (double length : lengths) std::printf(" %6.3f s", length);
  std::printf("  (5 s +- 5 %%)\n");
  std::printf("stop during a glide   %6.1f ms (worst of %d)\n", worstStop * 1000, repeats);
  std::printf("glide, 2000 lines, 4/s %6.1f frames/s, longest gap %5.1f ms\n", slow.perSecond, slow.longestGapMs);
  std::printf("glide, 2000 lines, 1/s %6.1f frames/s, longest gap %5.1f ms\n", verySlow.perSecond,
              verySlow.longestGapMs);
  return 0;
}
