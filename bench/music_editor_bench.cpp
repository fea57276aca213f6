// music_editor_bench: how fast the music editor answers.
//
//   music_editor_bench [--presses N]
//
// Measures, against a recording MIDI sink:
//  - note latency: from a key press posted to the window's event queue to
//    the note-on leaving for the MIDI output, over N presses (sixteenths at
//    tempo 240, each after the one before has ended), in an empty melody and
//    at the end of a 10,000-note one;
//  - opening a melody file of 10,000 notes and rebuilding its symbols, until
//    the symbol view has laid them out;
//  - the longest the event loop goes without running while that melody
//    plays (how responsive the window stays).
// Runs on whatever platform Qt is given (offscreen, or xcb under Xvfb).

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "music/melody.h"
#include "music/midi.h"
#include "music/playback.h"
#include "no_dialogs.h"
#include "shell/common/dialogs.h"
#include "shell/music_editor/music_editor_window.h"

namespace {

using namespace telvaro;
using Clock = std::chrono::steady_clock;

constexpr int kLongMelodyNotes = 10000;
constexpr int kSixteenth = 7;
constexpr int kOpenRepeats = 5;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The recording sink, also keeping the exact time of the last note-on.
class TimingSink : public RecordingMidiSink {
 public:
  void ShortMessage(quint32 word) override {
    if ((word & 0xF0) == 0x90) lastNoteOn_ = Clock::now().time_since_epoch().count();
    RecordingMidiSink::ShortMessage(word);
  }
  Clock::time_point LastNoteOn() const { return Clock::time_point(Clock::duration(lastNoteOn_.load())); }
  void Forget() { lastNoteOn_ = 0; }

 private:
  std::atomic<Clock::rep> lastNoteOn_{0};
};

void RunUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Figures {
  double median = 0;
  double p99 = 0;
  double worst = 0;
};

Figures Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) { return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))]; };
  return {at(0.5), at(0.99), values.back()};
}

Figures NoteLatency(MusicEditorWindow& window, TimingSink& sink, int presses) {
  std::vector<double> latencies;
  latencies.reserve(std::size_t(presses));
  for (int i = 0; i < presses; ++i) {
    RunUntil([&] { return !window.NoteSounding(); });
    sink.Forget();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.symbolView();
    const Clock::time_point pressed = Clock::now();
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q")));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q")));
    RunUntil([&] { return sink.LastNoteOn() > pressed; });
    latencies.push_back(Milliseconds(sink.LastNoteOn() - pressed));
  }
  RunUntil([&] { return !window.NoteSounding(); });
  return Summarise(latencies);
}

void Print(const char* what, const Figures& f) {
  std::printf("%-44s median %7.3f ms   99%% %7.3f ms   worst %7.3f ms\n", what, f.median, f.p99, f.worst);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int presses = 200;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i)
    if (args[i] == QLatin1String("--presses")) presses = std::max(1, args[i + 1].toInt());

  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("Music"));
  EnsureMusicFolder(folder);
  QString melody;
  melody.reserve(kLongMelodyNotes * kGroupLength);
  for (int i = 0; i < kLongMelodyNotes; ++i) melody += NoteGroupText(i % 5 == 4 ? kRestNote : 48 + i % 36, i % 8);
  WriteMelodyFile(folder + QStringLiteral("/Long.tlm"), melody);

  TimingSink sink;
  WorkerMusicPort worker(MusicFolders(folder), sink);
  NoDialogs dialogs(QMessageBox::Ok);
  MusicEditorWindow window(sink, worker, MusicFolders(folder), dialogs);
  window.show();
  window.activateWindow();
  RunUntil([&] { return window.isVisible(); });
  QCoreApplication::processEvents();
  window.rateBar()->setValue(240);
  window.durationList()->setCurrentRow(kSixteenth);

  std::printf("platform %s, %d presses\n", qPrintable(QGuiApplication::platformName()), presses);
  Print("note latency, key press to note-on", NoteLatency(window, sink, presses));

  std::vector<double> opens;
  for (int i = 0; i < kOpenRepeats; ++i) {
    window.melodyList()->setCurrentItem(window.melodyList()->findItems(QStringLiteral("Long.tlm"), Qt::MatchExactly).first());
    const Clock::time_point start = Clock::now();
    window.openButton()->click();
    // Until the view has laid the symbols out and painted them.
    window.symbolView()->repaint();
    QCoreApplication::processEvents();
    opens.push_back(Milliseconds(Clock::now() - start));
    if (window.Symbols().size() != kLongMelodyNotes) std::fprintf(stderr, "open failed\n");
  }
  Print("open a 10,000-note melody and show it", Summarise(opens));

  QTextCursor end = window.symbolView()->textCursor();
  end.movePosition(QTextCursor::End);
  window.symbolView()->setTextCursor(end);
  window.symbolView()->setFocus();
  Print("note latency at the end of 10,000 notes", NoteLatency(window, sink, std::max(1, presses / 4)));

  // Playback of the long melody: how long the event loop is ever kept from
  // running, sampled by a 1 ms timer over two seconds.
  window.melodyList()->setCurrentItem(window.melodyList()->findItems(QStringLiteral("Long.tlm"), Qt::MatchExactly).first());
  window.openButton()->click();
  QTimer sampler;
  sampler.setTimerType(Qt::PreciseTimer);
  Clock::time_point last = Clock::now();
  std::vector<double> gaps;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    gaps.push_back(Milliseconds(now - last));
    last = now;
  });
  window.playButton()->click();
  last = Clock::now();
  sampler.start(1);
  const Clock::time_point until = Clock::now() + std::chrono::seconds(2);
  RunUntil([&] { return Clock::now() > until; });
  sampler.stop();
  window.stopButton()->click();
  RunUntil([&] { return !window.Playing(); });
  Print("event loop pause while playing (1 ms timer)", Summarise(gaps));
  return 0;
}
