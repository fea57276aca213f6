// code_edit_bench: the code section with a 10,000-line program in three
// languages: setting the program, colouring all of it, and one typed
// character (at the end and in the middle), each with the repaint it causes,
// against a plain editor without colours and line numbers.
//
// Runs on whatever platform Qt is given (offscreen unless told).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>

#include <iterator>
#include <memory>

#include "shell/code_section/code_edit.h"
#include "shell/code_section/program_highlighter.h"

namespace {

using telvaro::CodeEdit;

QString Program(int lines) {
  static const char* const kLines[] = {
      "təkrarla 4 [irəli 100 sağa 90]",
      "əgər x <= 10 [yaz \"x kiçikdir [10]\"] əkshalda [sola 45]",
      "переменная a a = a + 1 вперед a*2 направо 15",
      "IF n<>5 [forward-10 pencolor 3] ELSE [penup go 100,200]",
      "write \"hello, world\" textsize 12 qələmiendir geri 30",
  };
  QStringList text;
  for (int i = 0; i < lines; ++i) text.append(QString::fromUtf8(kLines[i % std::size(kLines)]));
  return text.join(u'\n');
}

// A shown code section at the window's size and face; a plain editor
// without colours and gutter, to compare with, when `Edit` is QPlainTextEdit.
template <class Edit = CodeEdit>
std::unique_ptr<Edit> MakeEdit() {
  auto edit = std::make_unique<Edit>();
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSizeF(12);
  edit->setFont(font);
  edit->resize(260, 480);
  edit->show();
  QCoreApplication::processEvents();
  return edit;
}

void BM_SetProgram(benchmark::State& state) {
  const auto edit = MakeEdit();
  const QString program = Program(10000);
  for (auto _ : state) {
    edit->setPlainText(program);
    QCoreApplication::processEvents();
  }
}

// The colouring alone: a document that no editor shows is never laid out.
void BM_ColourProgram(benchmark::State& state) {
  QTextDocument document(Program(10000));
  telvaro::ProgramHighlighter highlighter(&document);
  for (auto _ : state) highlighter.rehighlight();
  state.SetItemsProcessed(state.iterations() * 10000);
}

// Types a line of a program character by character, then Return, over and
// over, at `block`'s end (-1: the end of the program).
template <class Edit = CodeEdit>
void Type(benchmark::State& state, int block) {
  const auto edit = MakeEdit<Edit>();
  edit->setPlainText(Program(10000));
  QTextCursor cursor(block < 0 ? edit->document()->lastBlock() : edit->document()->findBlockByNumber(block));
  cursor.movePosition(QTextCursor::EndOfBlock);
  edit->setTextCursor(cursor);
  edit->setFocus();
  QCoreApplication::processEvents();

  const QString line = QStringLiteral(" irəli 10 əgər x<5 [sağa 90] yaz \"salam\"");
  qsizetype next = 0;
  for (auto _ : state) {
    const bool lineDone = next == line.size();
    const int key = lineDone ? Qt::Key_Return : Qt::Key_unknown;
    const QString text = lineDone ? QStringLiteral("\r") : QString(line[next]);
    next = lineDone ? 0 : next + 1;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(edit.get(), &press);
    QCoreApplication::sendEvent(edit.get(), &release);
    QCoreApplication::processEvents();
  }
}

void BM_TypeAtTheEnd(benchmark::State& state) { Type(state, -1); }
void BM_TypeInTheMiddle(benchmark::State& state) { Type(state, 5000); }
void BM_TypeInTheMiddleOfAPlainEditor(benchmark::State& state) { Type<QPlainTextEdit>(state, 5000); }

BENCHMARK(BM_SetProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAtTheEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInTheMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInTheMiddleOfAPlainEditor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
