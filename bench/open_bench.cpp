// open_bench: the largest program file the window opens, opened and run.
//
//   open_bench --write DIR   writes DIR/lines.tlv (empty lines) and
//                            DIR/statements.tlv ("forward 1" lines), each of
//                            the largest size the window accepts
//   open_bench FILE          opens FILE in the window, shows it and runs it
//
// Prints the seconds to open and show the file and to run it, and the peak
// memory (max RSS) after each; bench/big_files.sh gives every file its own
// process, so that each peak is that file's.

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "no_dialogs.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/program_document.h"

namespace {

using namespace telvaro;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024;
}

bool WriteRepeated(const QString& path, const QByteArray& line) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray bytes;
  bytes.reserve(qsizetype(kMaxWindowProgramBytes));
  while (bytes.size() + line.size() <= kMaxWindowProgramBytes) bytes.append(line);
  return file.write(bytes) == bytes.size();
}

void WaitForTheEnd(MainWindow& form) {
  if (!form.Running()) return;
  QEventLoop loop;
  QObject::connect(&form, &MainWindow::RunFinished, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 3 && args[1] == u"--write") {
    const bool written = WriteRepeated(args[2] + QStringLiteral("/lines.tlv"), "\n") &&
                         WriteRepeated(args[2] + QStringLiteral("/statements.tlv"), "forward 1\r\n");
    return written ? 0 : 1;
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: open_bench --write DIR | open_bench FILE\n");
    return 2;
  }

  NoDialogs dialogs;
  MainWindow form(dialogs);
  form.resize(form.screen()->availableSize());
  form.showMaximized();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "open_bench: the window was not shown\n");
    return 1;
  }
  QTest::qWait(200);
  const double idle = PeakMegabytes();

  auto start = Clock::now();
  form.document().OpenFile(args[1]);
  // Shown: laid out and painted, and whatever the opening left queued done.
  form.codeEdit()->viewport()->repaint();
  QCoreApplication::processEvents();
  const double open = Seconds(Clock::now() - start);
  const double afterOpen = PeakMegabytes();
  if (form.document().FileName().isEmpty()) {
    std::fprintf(stderr, "open_bench: %s was not opened\n", qPrintable(args[1]));
    return 1;
  }

  start = Clock::now();
  form.runProgram();
  WaitForTheEnd(form);
  const double run = Seconds(Clock::now() - start);

  std::printf("%-16s %8.0f KB  open %6.2f s  run %6.2f s  peak MB: idle %6.1f  opened %6.1f  run %6.1f\n",
              qPrintable(args[1].section(u'/', -1)), double(QFile(args[1]).size()) / 1024, open, run, idle,
              afterOpen, PeakMegabytes());
  return 0;
}
