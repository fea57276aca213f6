/*
 * Plays a melody on a background thread that shares a stop signal and two request fields under a
 * mutex with its caller. Each play joins the thread before it, so two melodies never use the sink
 * at once. The port at the end looks names up in its folders and leaves the playing to the worker.
 */
#include "music/playback.h"

#include <system_error>

#include "music/melody.h"

namespace telvaro {

PlaybackWorker::PlaybackWorker(MidiSink& sink) : sink_(sink) {}

// A std::thread destroyed while still joinable ends the whole program, so the worker is joined
// first.
PlaybackWorker::~PlaybackWorker() { stop(); }

void PlaybackWorker::play(const QString& fileName, int rate) {
  stop();
  {
    std::lock_guard lock(mutex_);
    requestedFile_ = fileName;
    requestedRate_ = rate;
  }
  // The earlier thread has been joined by now; lowering the signal before that could let it play
  // on.
  stop_.Reset();
  try {
    thread_ = std::thread(&PlaybackWorker::PlayMelody, this);
  } catch (const std::system_error&) {
    // No thread, no melody; starting never reports anything.
  }
}

void PlaybackWorker::stop() {
  // Raised before the join, which would otherwise last until the melody's own end.
  stop_.Raise();
  if (thread_.joinable()) thread_.join();
}

void PlaybackWorker::WaitUntilFinished() {
  if (thread_.joinable()) thread_.join();
}

QString PlaybackWorker::RequestedFile() const {
  std::lock_guard lock(mutex_);
  return requestedFile_;
}

int PlaybackWorker::RequestedRate() const {
  std::lock_guard lock(mutex_);
  return requestedRate_;
}

void PlaybackWorker::PlayMelody() {
  const std::optional<QString> melody = ReadMelodyForPlayback(RequestedFile());
  if (!melody) return;
  for (const MelodyGroup& group : MelodyGroups(*melody)) {
    const int rate = RequestedRate();
    if (rate <= 0 || stop_.Raised()) return;
    if (!group.Playable()) continue;
    if (!SoundNote(sink_, group.note, NoteDuration(group.code, rate), &stop_)) return;
  }
}

WorkerMusicPort::WorkerMusicPort(MusicFolders folders, MidiSink& sink)
    : folders_(std::move(folders)), worker_(sink) {}

QString WorkerMusicPort::MelodyPath(const QString& name) const { return FindMelodyPath(folders_, name); }

void WorkerMusicPort::Play(const QString& path, int tempo) { worker_.play(path, tempo); }

void WorkerMusicPort::Stop() { worker_.stop(); }

void WorkerMusicPort::WaitUntilFinished() { worker_.WaitUntilFinished(); }

}  // namespace telvaro
