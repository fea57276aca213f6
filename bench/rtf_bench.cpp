// Reading RTF help files of 1, 4 and 16 MB: paragraphs with formatting
// changes, \uN letters, Windows-1251 bytes and a table every few screens;
// also reading and laying out 1 MB at the help view's width.

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include "help/rtf_reader.h"

namespace {

QByteArray Paragraph(int n) {
  QByteArray p = "\\pard\\sa120\\li" + QByteArray::number(n % 3 * 360) + (n % 7 == 0 ? "\\qc " : "\\qj ");
  p += "Paragraph " + QByteArray::number(n) + ": the turtle ";
  p += "{\\b forward}";
  p += " moves, {\\i right} turns, ";
  p += "{\\cf1 pencolor} changes the pen, {\\fs32 big} text. ";
  // Azerbaijani as \uN with its fallback, as every writer gives it.
  p += "Az\\u601?rbaycan dilind\\u601? t\\u305?sba\\u287?a \\u304?r\\u601?li gedir, ";
  p += "{\\f1 \\'d7\\'e5\\'f0\\'e5\\'ef\\'e0\\'f5\\'e0 \\'e8\\'e4\\'b8\\'f2 \\'e2\\'ef\\'e5\\'f0\\'b8\\'e4}, ";
  p += "{\\ul\\cf2 underlined \\u1074?\\u1087?\\u1077?\\u1088?\\u1105?\\u1076?}";
  p += " and plain words follow until the line ends.\\par\r\n";
  return p;
}

QByteArray Table(int n) {
  QByteArray t;
  for (int row = 0; row < 3; ++row) {
    t += "\\trowd\\trgaph108\\cellx2000\\cellx5000\\cellx8000\r\n";
    for (int cell = 0; cell < 3; ++cell) {
      t += "\\pard\\intbl {\\b " + QByteArray::number(n) + "." + QByteArray::number(row) + "} cell \\u601?\\cell ";
    }
    t += "\\row\r\n";
  }
  return t;
}

QByteArray GenerateRtf(qsizetype bytes) {
  QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\fswiss\\fcharset204 Tahoma;}}\r\n"
      "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}\r\n"
      "{\\*\\generator bench;}\\uc1\r\n";
  rtf.reserve(bytes + 4096);
  for (int n = 0; rtf.size() < bytes; ++n) {
    rtf += Paragraph(n);
    if (n % 40 == 39) rtf += Table(n);
  }
  rtf += "}";
  return rtf;
}

void BM_ReadRtf(benchmark::State& state) {
  const QByteArray rtf = GenerateRtf(state.range(0) << 20);
  for (auto _ : state) {
    QTextDocument document;
    telvaro::ReadRtf(rtf, document);
    benchmark::DoNotOptimize(document.characterCount());
  }
  state.SetBytesProcessed(state.iterations() * rtf.size());
  state.SetComplexityN(rtf.size());
}

// What the help window does before it can show the text: read, then lay out
// at the view's width.
void BM_ReadAndLayOut(benchmark::State& state) {
  const QByteArray rtf = GenerateRtf(state.range(0) << 20);
  for (auto _ : state) {
    QTextDocument document;
    telvaro::ReadRtf(rtf, document);
    document.setTextWidth(689);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
  }
  state.SetBytesProcessed(state.iterations() * rtf.size());
}

BENCHMARK(BM_ReadRtf)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadAndLayOut)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  QGuiApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
