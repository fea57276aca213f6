// history_bench: the drawing's history in the main window after a long run
// (W1, 100,000 one-pixel lines, unless --program names another): how long
// the window takes to show a moment chosen on the history slider, painted,
// for the moves a pupil makes, and to make the lines of the statement at the
// caret glow.
//
//   history_bench [--repeats N] [--program TEXT]
//
// Prints the best of N for each move.

#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "no_dialogs.h"
#include "shell/drawing_panel/drawing_panel.h"
#include "shell/drawing_panel/history_bar.h"
#include "shell/main_window/main_window.h"
#include "shell/runs/run_controller.h"

namespace {

using namespace telvaro;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The time from `act` until the window has handled what it asked for and
// the drawing panel is painted.
double Timed(MainWindow& form, const std::function<void()>& act) {
  const auto start = Clock::now();
  act();
  QCoreApplication::processEvents();
  form.drawingPanel()->repaint();
  return Milliseconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int repeats = 5;
  QString program = QStringLiteral("pendown repeat 100000 [forward 1 right 1]");
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == u"--repeats") repeats = std::max(1, args[i + 1].toInt());
    if (args[i] == u"--program") program = args[i + 1];
  }

  NoDialogs dialogs;
  MainWindow form(dialogs);
  form.resize(form.screen()->availableSize());
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "history_bench: the window was not shown\n");
    return 1;
  }
  form.codeEdit()->setPlainText(program);
  form.runProgram();
  if (!QTest::qWaitFor([&] { return !form.Running(); }, 600000)) {
    std::fprintf(stderr, "history_bench: the run did not end\n");
    return 1;
  }
  HistoryBar* bar = form.drawingPanel()->History();
  QSlider* slider = bar->Slider();
  const int end = slider->maximum();
  std::printf("statements %d\n", end);

  const auto to = [&](int value) { return [slider, value] { slider->setValue(value); }; };
  const struct {
    const char* name;
    int from;
    int to;
  } moves[] = {
      {"one back from the end", end, end - 1},
      {"one forward", end - 2, end - 1},
      {"to the middle from the end", end, end / 2},
      {"to the start from the middle", end / 2, 0},
      {"to the end from the start", 0, end},
  };
  for (const auto& move : moves) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
      Timed(form, to(move.from));
      best = std::min(best, Timed(form, to(move.to)));
    }
    std::printf("%-32s %8.1f ms\n", move.name, best);
  }

  Timed(form, to(end));
  double glow = 1e300;
  for (int r = 0; r < repeats; ++r) {
    Timed(form, [&] { form.codeEdit()->moveCursor(QTextCursor::End); });
    glow = std::min(glow, Timed(form, [&] {
      QTextCursor cursor = form.codeEdit()->textCursor();
      cursor.setPosition(int(program.indexOf(QStringLiteral("forward"))) + 1);
      form.codeEdit()->setTextCursor(cursor);
    }));
  }
  std::printf("%-32s %8.1f ms\n", "glow of the statement at caret", glow);
  return 0;
}
