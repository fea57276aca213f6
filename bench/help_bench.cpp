// help_bench: a help file of 1, 4 and 16 MB loaded into the help window and
// shown: read from disk, read as RTF, put in the view, the visible page
// painted; and the same with the whole text laid out, as the scroll bar
// needs it. The text is the shipped Azerbaijani reference repeated.
//
// Then hostile help files, loaded, shown and laid out whole: a word of 1 MB,
// a table of 1,000 rows of 64 cells, a paragraph of 60 MB, the word and the
// paragraph as plain text, and 60 MB of empty paragraphs or of small tables. "peak_MB" is the process's peak memory, so
// each is best run in a process of its own (bench/run.sh does):
//
//   help_bench --benchmark_filter=BM_ShowHostile/word/
//
//   help_bench [Google Benchmark flags]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

#include "no_dialogs.h"
#include "shell/common/dialogs.h"
#include "shell/help_window/help_window.h"

namespace {

using namespace telvaro;

// The shipped reference with its body repeated until the file has `bytes`.
QByteArray RepeatedReference(qsizetype bytes) {
  QFile file(QStringLiteral(TELVARO_HELP_DIR "/hlp0.dll"));
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
  const QByteArray reference = file.readAll();
  const qsizetype bodyStart = reference.indexOf("\\pard");
  const qsizetype bodyEnd = reference.lastIndexOf('}');
  const QByteArray head = reference.left(bodyStart);
  const QByteArray body = reference.mid(bodyStart, bodyEnd - bodyStart);
  QByteArray rtf = head;
  rtf.reserve(bytes + body.size() + 1);
  while (rtf.size() < bytes) rtf += body;
  return rtf + "}";
}

// Words of five letters and a space, `bytes` of them.
QByteArray Words(qsizetype bytes) {
  QByteArray words;
  words.reserve(bytes);
  while (words.size() < bytes) words += "turtle ";
  return words;
}

QByteArray HostileTable() {
  QByteArray rtf = "{\\rtf1\\ansi ";
  for (int row = 0; row < 1000; ++row) {
    rtf += "\\trowd";
    for (int cell = 1; cell <= 64; ++cell) rtf += "\\cellx" + QByteArray::number(cell * 150);
    rtf += "\\intbl ";
    for (int cell = 0; cell < 64; ++cell) rtf += QByteArray::number(row) + "\\cell ";
    rtf += "\\row\r\n";
  }
  return rtf + "}";
}

enum class Hostile { kWord, kTable, kParagraph, kPlainWord, kPlainParagraph, kParagraphs, kTables };

// `piece` repeated to 60 MB in an RTF document.
QByteArray Repeated(const QByteArray& piece) {
  QByteArray rtf = "{\\rtf1\\ansi ";
  rtf.reserve(60 << 20);
  while (rtf.size() < 60 << 20) rtf += piece;
  return rtf + "}";
}

QByteArray HostileFile(Hostile kind) {
  switch (kind) {
    case Hostile::kWord: return "{\\rtf1\\ansi " + QByteArray(1 << 20, 'w') + "}";
    case Hostile::kTable: return HostileTable();
    case Hostile::kParagraph: return "{\\rtf1\\ansi " + Words(60 << 20) + "}";
    case Hostile::kPlainWord: return QByteArray(1 << 20, 'w');
    case Hostile::kPlainParagraph: return Words(60 << 20);
    case Hostile::kParagraphs: return Repeated("\\par ");
    case Hostile::kTables: return Repeated("\\trowd\\cellx100\\intbl a\\cell\\row\\pard b\\par ");
  }
  return {};
}

struct HelpSetUp {
  explicit HelpSetUp(qsizetype bytes) : HelpSetUp(RepeatedReference(bytes)) {}
  explicit HelpSetUp(const QByteArray& content) : window(dialogs) {
    const QString data = folder.filePath(QStringLiteral("Data"));
    QDir().mkpath(data);
    QFile file(QDir(data).filePath(QStringLiteral("hlp0.dll")));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) < content.size()) qFatal("cannot write");
    fileSize = file.size();
    file.close();
    window.SetDataFolder(data);
    window.show();
    QApplication::processEvents();
  }

  QTemporaryDir folder;
  NoDialogs dialogs;
  HelpWindow window;
  qint64 fileSize = 0;
};

void LoadAndShow(benchmark::State& state, bool layOutAll) {
  HelpSetUp setUp(state.range(0) << 20);
  QTextEdit* view = setUp.window.helpView();
  for (auto _ : state) {
    if (!setUp.window.LoadHelpFile(Language::Azerbaijani)) state.SkipWithError("not loaded");
    view->viewport()->repaint();
    if (layOutAll) benchmark::DoNotOptimize(view->document()->documentLayout()->documentSize());
  }
  state.SetBytesProcessed(state.iterations() * setUp.fileSize);
  state.counters["pages"] = view->document()->documentLayout()->documentSize().height() / view->viewport()->height();
}

// What the pupil waits for: the first page on the screen.
void BM_LoadAndShow(benchmark::State& state) { LoadAndShow(state, false); }
// Also the rest of the text laid out at the view's width.
void BM_LoadShowAndLayOutAll(benchmark::State& state) { LoadAndShow(state, true); }

BENCHMARK(BM_LoadAndShow)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadShowAndLayOutAll)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A hostile file shown and laid out whole: what the window waits for before
// it answers again.
void BM_ShowHostile(benchmark::State& state, Hostile kind) {
  HelpSetUp setUp(HostileFile(kind));
  QTextEdit* view = setUp.window.helpView();
  for (auto _ : state) {
    if (!setUp.window.LoadHelpFile(Language::Azerbaijani)) state.SkipWithError("not loaded");
    view->viewport()->repaint();
    benchmark::DoNotOptimize(view->document()->documentLayout()->documentSize());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
  state.counters["file_MB"] = double(setUp.fileSize) / (1 << 20);
}

BENCHMARK_CAPTURE(BM_ShowHostile, word, Hostile::kWord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ShowHostile, table, Hostile::kTable)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ShowHostile, paragraph, Hostile::kParagraph)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ShowHostile, plain_word, Hostile::kPlainWord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ShowHostile, plain_paragraph, Hostile::kPlainParagraph)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ShowHostile, paragraphs, Hostile::kParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ShowHostile, tables, Hostile::kTables)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  QApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
