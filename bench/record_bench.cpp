// What the drawing's record costs on W1 (100,000 one-pixel lines, turning by
// 1°): the run with and without the record, in turns so that a busy machine
// weighs on both alike; the record's memory; rebuilding the canvas of its
// 100,000 lines, to the end and to the middle; what a statement drew (the
// glow of the statement at the caret), for one that drew every line and
// one that drew none; picking a statement at a
// canvas point; writing the SVG.
// usage: record_bench [ROUNDS]   (default 15)

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "interpreter/engine_host.h"
#include "interpreter/interpreter.h"
#include "turtle/drawing_replay.h"
#include "turtle/svg_export.h"
#include "turtle/turtle.h"

namespace {

using namespace telvaro;

class NoMusic : public MusicPort {
 public:
  QString MelodyPath(const QString&) const override { return {}; }
  void Play(const QString&, int) override {}
  void Stop() override {}
};

class QuietHost : public EngineHost {
 public:
  void AddReport(const Report&) override {}
  Language UiLanguage() const override { return Language::English; }
  void Wait(int) override {}
  MusicPort& Music() override { return music_; }

 private:
  NoMusic music_;
};

struct Times {
  std::vector<double> ms;
  void Add(qint64 ns) { ms.push_back(double(ns) / 1e6); }
  double Best() const { return *std::min_element(ms.begin(), ms.end()); }
  double Median() const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

qint64 Timed(const std::function<void()>& work) {
  QElapsedTimer clock;
  clock.start();
  work();
  return clock.nsecsElapsed();
}

void Print(const char* what, const Times& t) {
  std::printf("%-44s best %8.2f ms   median %8.2f ms\n", what, t.Best(), t.Median());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const QStringList w1{QStringLiteral("pendown repeat 100000 [forward 1 right 1]")};

  Turtle turtle;
  QuietHost host;
  Interpreter interpreter(turtle, host);
  auto run = [&](bool record) {
    turtle.ResetCanvas();
    return Timed([&] {
      interpreter.Start(w1);
      if (!record) turtle.DiscardRecord();
      while (interpreter.Step()) {
      }
    });
  };

  Times without, with;
  run(true);  // warms the caches and the canvas's pages
  for (int i = 0; i < rounds; ++i) {
    without.Add(run(false));
    with.Add(run(true));
  }
  std::printf("W1 in the engine, %d rounds each, in turns:\n", rounds);
  Print("run without the record", without);
  Print("run with the record", with);
  std::printf("%-44s best %+7.1f %%   median %+7.1f %%\n", "extra time of the record",
              100 * (with.Best() / without.Best() - 1), 100 * (with.Median() / without.Median() - 1));

  run(true);
  const DrawingRecord& record = turtle.Record();
  std::printf("%-44s %zu changes, %.2f MB, %.1f bytes a line\n", "the record of W1", record.Size(),
              double(record.MemoryBytes()) / (1 << 20), double(record.MemoryBytes()) / 100000);

  const QImage canvas = turtle.Canvas().copy();
  Times rebuild, replayToEnd, replayToMiddle, drawnByForward, drawnByPendown, pick, svg;
  // The statements as the record names them: the first change is
  // pendown's, the first line forward's.
  int pendown = -1, forward = -1;
  for (DrawingRecord::Walker walker(record, DrawingRecord::Walker::Heading::kIgnore); forward < 0;) {
    const DrawingRecord::Change& c = walker.Next();
    if (pendown < 0) pendown = c.mark.position;
    if (c.kind == DrawingRecord::Kind::kLine) forward = c.mark.position;
  }
  if (record.DrawnBy(forward).lines.size() != 100000 || !record.DrawnBy(pendown).lines.empty()) {
    std::fprintf(stderr, "record_bench: the record names other statements than W1's\n");
    return 1;
  }
  DrawingReplay replay(record);
  const quint64 middle = record.Statements() / 2;
  QByteArray written;
  for (int i = 0; i < rounds; ++i) {
    QImage rebuilt;
    rebuild.Add(Timed([&] { rebuilt = RebuildCanvas(record); }));
    if (rebuilt != canvas) {
      std::fprintf(stderr, "record_bench: the rebuilt canvas differs from the run's\n");
      return 1;
    }
    replayToEnd.Add(Timed([&] {
      replay.Restart();
      replay.ShowAfter(DrawingRecord::kAll);
    }));
    replayToMiddle.Add(Timed([&] {
      replay.Restart();
      replay.ShowAfter(middle);
    }));
    drawnByForward.Add(Timed([&] { (void)record.DrawnBy(forward); }));
    drawnByPendown.Add(Timed([&] { (void)record.DrawnBy(pendown); }));
    pick.Add(Timed([&] { (void)record.PickAt(QPoint(420, 280)); }));
    svg.Add(Timed([&] { written = DrawingSvg(record, QRect(0, 0, kCanvasSize, kCanvasSize)); }));
  }
  std::printf("rebuilding W1's 100,000 lines:\n");
  Print("new canvas, rebuilt to the end", rebuild);
  Print("replay restarted, to the end", replayToEnd);
  Print("replay restarted, to the middle", replayToMiddle);
  Print("what 'forward 1' drew (100,000 lines)", drawnByForward);
  Print("what 'pendown' drew (nothing)", drawnByPendown);
  Print("statement at a canvas point", pick);
  std::printf("%-44s best %8.2f ms   median %8.2f ms   %.2f MB\n", "SVG of the whole canvas", svg.Best(), svg.Median(),
              double(written.size()) / (1 << 20));
  return 0;
}
