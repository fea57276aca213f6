/*
 * Carries a run's melodies through a worker port to one of two sinks: a recorder when a log path
 * is given, otherwise the synthesizer. The constructor settles the sink, the first Play opens the
 * output, and Finish comes last, because it ends the melody before the log is written.
 */
#include "runner/runner_music.h"

#include <chrono>
#include <thread>

#include "music/melody.h"

namespace telvaro {
namespace {

constexpr std::chrono::milliseconds kReleaseTail(400);

}  // namespace

// Just one sink is made, and it must exist before Sink() is called for port_, which holds because
// members are initialised in declaration order.
RunnerMusic::RunnerMusic(const QString& musicDir, const QString& midiLogPath)
    : recording_(midiLogPath.isEmpty() ? nullptr : std::make_unique<RecordingMidiSink>()),
      synth_(midiLogPath.isEmpty() ? std::make_unique<FluidSynthSink>() : nullptr),
      logPath_(midiLogPath),
      port_(musicDir.isEmpty() ? ApplicationMusicFolders() : MusicFolders(musicDir), Sink()) {}

RunnerMusic::~RunnerMusic() = default;

MidiSink& RunnerMusic::Sink() {
  if (recording_) return *recording_;
  return *synth_;
}

QString RunnerMusic::MelodyPath(const QString& name) const { return port_.MelodyPath(name); }

void RunnerMusic::Play(const QString& path, int tempo) {
  if (!opened_) OpenOutput();
  port_.Play(path, tempo);
}

// The runner opens the output only now; waiting for the soundfont keeps the
// first notes from being dropped while it loads.
void RunnerMusic::OpenOutput() {
  OpenMidiOutput(Sink());
  if (synth_) synth_->WaitUntilReady();
  opened_ = true;
}

void RunnerMusic::Stop() { port_.Stop(); }

bool RunnerMusic::Finish(bool waitForMelody, QString* error) {
  if (waitForMelody) {
    port_.WaitUntilFinished();
    LetLastNoteRing();
  } else {
    port_.Stop();
  }
  // Without a recording there is no log to fail, so the result is true.
  return !recording_ || recording_->WriteLog(logPath_, error);
}

void RunnerMusic::LetLastNoteRing() {
  // Testing opened_ first spares a run that played nothing the wait for the synthesizer.
  if (opened_ && synth_ && synth_->WaitUntilReady() && synth_->Audible()) {
    std::this_thread::sleep_for(kReleaseTail);
  }
}

}  // namespace telvaro
