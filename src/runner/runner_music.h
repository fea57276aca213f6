#pragma once

// Music for the command-line runner: --music-dir picks the Music folder,
// --midi-log records the messages instead of sounding them.

#include <QString>

#include <memory>

#include "music/fluidsynth_sink.h"
#include "music/midi.h"
#include "music/playback.h"

namespace telvaro {

class RunnerMusic : public MusicPort {
 public:
  // An empty musicDir means the application's Music folders, the writable
  // one first (ApplicationMusicFolders). An empty midiLogPath: melodies
  // sound through FluidSynth, which is loaded only when the first melody
  // starts, so programs without music pay nothing. Otherwise they are
  // recorded silently and Finish() writes the log.
  RunnerMusic(const QString& musicDir, const QString& midiLogPath);
  ~RunnerMusic() override;

  QString MelodyPath(const QString& name) const override;
  void Play(const QString& path, int tempo) override;
  void Stop() override;

  // Lets the melody that still plays run to its end (waitForMelody) or cuts
  // it off, then writes the MIDI log if one was asked for. False only when
  // that log cannot be written, with the reason in `error`.
  bool Finish(bool waitForMelody, QString* error);
  const QString& Folder() const { return port_.Folder(); }

 private:
  MidiSink& Sink();
  void OpenOutput();
  // A melody's last note rings on and still sits in the audio buffer when
  // its worker ends; cutting the synth off at once would clip it.
  void LetLastNoteRing();

  std::unique_ptr<RecordingMidiSink> recording_;
  std::unique_ptr<FluidSynthSink> synth_;
  QString logPath_;
  bool opened_ = false;
  WorkerMusicPort port_;  // last: its worker stops before the sinks go
};

}  // namespace telvaro
