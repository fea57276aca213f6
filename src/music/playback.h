#pragma once

// The playback worker: one background thread that plays a melody file while
// a program goes on, and the music port that programs reach it through.

#include <QString>

#include <mutex>
#include <thread>

#include "music/midi.h"
#include "music/music_port.h"

namespace telvaro {

// At most one worker thread at a time. All methods are called from one
// thread (the user-interface thread, or the runner's).
class PlaybackWorker {
 public:
  explicit PlaybackWorker(MidiSink& sink);
  ~PlaybackWorker();
  PlaybackWorker(const PlaybackWorker&) = delete;
  PlaybackWorker& operator=(const PlaybackWorker&) = delete;

  // Ends the melody that plays now, then plays the melody file `fileName`
  // at tempo `rate` on a new thread and returns at once. A tempo of 0 or
  // less plays nothing. When no thread can be made nothing plays.
  void play(const QString& fileName, int rate);
  // Ends the worker at once, also in the middle of a note: once this
  // returns nothing more is sent, and the note that sounded keeps no
  // note-off. Does nothing when no worker runs.
  void stop();
  // Blocks until the melody that plays now has ended by itself.
  void WaitUntilFinished();

 private:
  // The worker's body: reads the file, walks its groups and sounds them,
  // skipping groups that break the notation; a file that cannot be read
  // plays nothing.
  void PlayMelody();
  QString RequestedFile() const;
  int RequestedRate() const;

  MidiSink& sink_;
  StopSignal stop_;
  mutable std::mutex mutex_;  // guards the request fields below
  QString requestedFile_;
  int requestedRate_ = 0;
  std::thread thread_;
};

// Programs' melodies: names looked up in the Music folders in their search
// order, played by a worker on a sink that the owner has opened.
class WorkerMusicPort : public MusicPort {
 public:
  WorkerMusicPort(MusicFolders folders, MidiSink& sink);

  QString MelodyPath(const QString& name) const override;
  void Play(const QString& path, int tempo) override;
  void Stop() override;
  void WaitUntilFinished();
  // The writable folder.
  const QString& Folder() const { return folders_.writable; }
  const MusicFolders& Folders() const { return folders_; }

 private:
  MusicFolders folders_;
  PlaybackWorker worker_;
};

}  // namespace telvaro
