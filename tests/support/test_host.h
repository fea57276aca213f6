/*
 * Runs turtle programs without a window: Engine joins a real Turtle and Interpreter to TestHost,
 * which stores the callbacks it gets in public fields for a test to read. Music requests go on to
 * RecordingMusicPort, which notes path and tempo and plays nothing. Engine::Run clears only the
 * messages, so the other recorded fields add up from run to run.
 */
#pragma once

#include <QDir>
#include <QStringList>

#include <functional>
#include <vector>

#include "interpreter/engine_host.h"
#include "interpreter/interpreter.h"
#include "music/music_port.h"
#include "support/qt_printers.h"
#include "turtle/turtle.h"

namespace telvaro::testing {

// Remembers what music statements asked for.
class RecordingMusicPort : public MusicPort {
 public:
  explicit RecordingMusicPort(QString folder = {}) : folder_(std::move(folder)) {}
  QString MelodyPath(const QString& name) const override { return ResolveMelodyPath(folder_, name); }
  void Play(const QString& path, int tempo) override { played.push_back({path, tempo}); }
  void Stop() override { ++stops; }

  struct Played {
    QString path;
    int tempo;
  };
  std::vector<Played> played;
  int stops = 0;
  QString folder_;
};

class TestHost : public EngineHost {
 public:
  void AddReport(const Report& report) override { messages.append(MessageLine(report)); }
  void StatementStarting(const StatementStart&) override {
    ++statementsStarting;
    // The hook runs after the count, so it sees the starting statement already included.
    if (onStatement) onStatement();
  }
  Language UiLanguage() const override { return language; }
  void TurtleVisibilityChanged(bool visible) override { visibility.push_back(visible); }
  void Wait(int milliseconds) override { waits.push_back(milliseconds); }
  MusicPort& Music() override { return music; }

  QStringList messages;
  Language language = Language::English;
  int statementsStarting = 0;
  std::function<void()> onStatement;
  std::vector<int> waits;
  std::vector<bool> visibility;
  RecordingMusicPort music;
};

// A turtle on an 800 x 600 panel, as after start-up, and an interpreter.
struct Engine {
  Engine() {
    // This size puts the home point at (400, 300), which expected coordinates build on.
    turtle.SetPanelSize(QSize(800, 600));
    turtle.ResetCanvas();
  }
  // Runs the program; `program` lines are separated by "\n".
  void Run(const QString& program, Language language = Language::English) {
    host.language = language;
    host.messages.clear();
    interpreter.Run(program.split(u'\n'));
  }
  QPoint At() const { return turtle.TurtlePoint(); }

  // The interpreter is built from the host and the turtle, so it must stay declared after both:
  // members are built in this order and destroyed in reverse.
  TestHost host;
  Turtle turtle;
  Interpreter interpreter{turtle, host};
};

}  // namespace telvaro::testing
