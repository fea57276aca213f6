// Runs arbitrary bytes as a program file: decoded as Open decodes files, then
// run with a bound on the statements executed and without waiting.

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include "interpreter/engine_host.h"
#include "interpreter/interpreter.h"
#include "interpreter/program_file.h"
#include "turtle/turtle.h"

namespace {

class FuzzHost : public telvaro::EngineHost {
 public:
  void AddReport(const telvaro::Report&) override {}
  telvaro::Language UiLanguage() const override { return telvaro::Language::English; }
  void Wait(int) override {}
  telvaro::MusicPort& Music() override { return music_; }

 private:
  telvaro::SilentMusicPort music_{QStringLiteral("/nonexistent-music-folder")};
};

struct World {
  World() {
    // QGuiApplication keeps references to argc and argv, so they must outlive this constructor.
    static int argc = 1;
    static char name[] = "fuzz_program";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application is constructed, so this comes first; the
    // 1 replaces any value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = new QGuiApplication(argc, argv);
  }
  QGuiApplication* app;
  telvaro::Turtle turtle;
  FuzzHost host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept until the process ends, as Qt allows one application object
  // at a time. The turtle is thus shared between inputs and reset before each run.
  static World* world = new World;
  world->turtle.SetPanelSize(QSize(800, 600));
  world->turtle.ResetCanvas();
  telvaro::Interpreter interpreter(world->turtle, world->host);
  // A few bytes, such as a repeat with a huge count, could otherwise keep one input running for
  // very long.
  interpreter.SetStatementLimit(20000);
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  interpreter.Run(telvaro::SplitProgramLines(telvaro::DecodeProgramFile(bytes)));
  return 0;
}
