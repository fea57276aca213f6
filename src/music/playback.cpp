#include "music/playback.h"

#include <system_error>

#include "music/melody.h"

namespace telvaro {

PlaybackWorker::PlaybackWorker(MidiSink& sink) : sink_(sink) {}

PlaybackWorker::~PlaybackWorker() { KillThread(); }

void PlaybackWorker::StartThread(const QString& fileName, int rate) {
  KillThread();
  {
    std::lock_guard lock(mutex_);
    fileNameG_ = fileName;
    rateG_ = rate;
  }
  stop_.Reset();
  try {
    thread_ = std::thread(&PlaybackWorker::ThisIsTheThread, this);
  } catch (const std::system_error&) {
    // No thread, no melody; starting never reports anything.
  }
}

void PlaybackWorker::KillThread() {
  stop_.Raise();
  if (thread_.joinable()) thread_.join();
}

void PlaybackWorker::WaitUntilFinished() {
  if (thread_.joinable()) thread_.join();
}

QString PlaybackWorker::FileNameG() const {
  std::lock_guard lock(mutex_);
  return fileNameG_;
}

int PlaybackWorker::RateG() const {
  std::lock_guard lock(mutex_);
  return rateG_;
}

void PlaybackWorker::ThisIsTheThread() {
  const std::optional<QString> melody = ReadMelodyForPlayback(FileNameG());
  if (!melody) return;
  for (const MelodyGroup& group : MelodyGroups(*melody)) {
    const int rate = RateG();
    if (rate <= 0 || stop_.Raised()) return;
    if (!group.Playable()) continue;
    if (!SoundNote(sink_, group.note, NoteDuration(group.code, rate), &stop_)) return;
  }
}

WorkerMusicPort::WorkerMusicPort(QString folder, MidiSink& sink)
    : folder_(std::move(folder)), worker_(sink) {}

QString WorkerMusicPort::MelodyPath(const QString& name) const {
  return ResolveMelodyPath(folder_, name);
}

void WorkerMusicPort::Play(const QString& path, int tempo) { worker_.StartThread(path, tempo); }

void WorkerMusicPort::Stop() { worker_.KillThread(); }

void WorkerMusicPort::WaitUntilFinished() { worker_.WaitUntilFinished(); }

}  // namespace telvaro
