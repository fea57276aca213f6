// Reads arbitrary bytes as an RTF help file into a fresh document.

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

#include "help/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures are decoded through Qt's image plugins, which want an
  // application object.
  static QGuiApplication* app = [] {
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  QTextDocument document;
  telvaro::ReadRtf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), document);
  return 0;
}
