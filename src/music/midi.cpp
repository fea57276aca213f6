/*
 * Packs MIDI messages, sends them to a sink with the timing of a note, and provides a sink that
 * records instead of playing. SoundNote joins the parts: it sends through the helpers and waits on
 * a StopSignal or sleeps. The recorder and the signal each guard their state with their own mutex,
 * so threads can share them. A raised signal stays raised until Reset(), and until then every wait
 * on it ends at once.
 */
#include "music/midi.h"

#include "files/checked_file.h"


#include <algorithm>
#include <cmath>
#include <thread>

namespace telvaro {
namespace {

constexpr int kChannel1 = 0;
constexpr int kProgramChange = 0xC0 | kChannel1;
constexpr int kNoteOn = 0x90 | kChannel1;
constexpr int kNoteOff = 0x80 | kChannel1;
constexpr int kMaxLevel = 0xFFFF;

// `level` must fit in 16 bits, or its upper bits would run into the right channel's half.
quint32 LevelBothChannels(quint32 level) { return level | (level << 16); }

}  // namespace

RecordingMidiSink::RecordingMidiSink() : start_(std::chrono::steady_clock::now()) {}

void RecordingMidiSink::Open() {
  std::lock_guard lock(mutex_);
  opened_ = true;
}

void RecordingMidiSink::SetVolume(quint32 word) {
  std::lock_guard lock(mutex_);
  volumes_.push_back(word);
}

void RecordingMidiSink::ShortMessage(quint32 word) {
  // The time is taken before the lock, so waiting for another thread does not make the stamp late.
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  std::lock_guard lock(mutex_);
  events_.push_back({ms, word});
}

std::vector<RecordingMidiSink::Event> RecordingMidiSink::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<quint32> RecordingMidiSink::Volumes() const {
  std::lock_guard lock(mutex_);
  return volumes_;
}

bool RecordingMidiSink::Opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

QString RecordingMidiSink::LogText() const {
  QString text;
  // Events() locks and returns a copy, so recording can go on during formatting. Calling this with
  // mutex_ held would deadlock.
  for (const Event& event : Events()) {
    const QString hex = QString::number(event.word, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    text += QStringLiteral("%1 0x%2\n").arg(event.milliseconds).arg(hex);
  }
  return text;
}

bool RecordingMidiSink::WriteLog(const QString& path, QString* error) const {
  return WriteFileChecked(path, LogText().toLatin1(), error);
}

void StopSignal::Raise() {
  {
    // Setting the flag under the mutex keeps a waiter from missing it between its test and its
    // sleep.
    std::lock_guard lock(mutex_);
    raised_ = true;
  }
  wake_.notify_all();
}

// Call this only after the earlier waiters have returned: one that has not yet seen the flag would
// go back to waiting.
void StopSignal::Reset() {
  std::lock_guard lock(mutex_);
  raised_ = false;
}

bool StopSignal::Raised() const {
  std::lock_guard lock(mutex_);
  return raised_;
}

bool StopSignal::WaitFor(int milliseconds) {
  std::unique_lock lock(mutex_);
  const auto timeout = std::chrono::milliseconds(std::max(milliseconds, 0));
  // The predicate is tested before sleeping and after each wake-up, so an earlier Raise() counts
  // even with a timeout of 0, and spurious wake-ups do not end the wait.
  return !wake_.wait_for(lock, timeout, [this] { return raised_; });
}

// Status 0x90, note 60 and velocity 127 give 0x007F3C90. The masks keep an oversized or negative
// value out of the neighbouring bytes.
quint32 MidiShortMessage(int status, int data1, int data2) {
  return quint32(status & 0xFF) | (quint32(data1 & 0xFF) << 8) | (quint32(data2 & 0xFF) << 16);
}

void SendProgramChange(MidiSink& sink, int program) {
  sink.ShortMessage(MidiShortMessage(kProgramChange, program, 0));
}

void SendNoteOn(MidiSink& sink, int note, int velocity) {
  sink.ShortMessage(MidiShortMessage(kNoteOn, note, velocity));
}

void SendNoteOff(MidiSink& sink, int note, int velocity) {
  sink.ShortMessage(MidiShortMessage(kNoteOff, note, velocity));
}

bool SoundNote(MidiSink& sink, int note, int milliseconds, StopSignal* stop) {
  const bool sounds = note != 0;  // note 0 is a rest
  if (sounds) SendNoteOn(sink, note, kFullVelocity);
  if (stop) {
    if (!stop->WaitFor(milliseconds)) return false;
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
  }
  if (sounds) SendNoteOff(sink, note, kFullVelocity);
  return true;
}

void OpenMidiOutput(MidiSink& sink) {
  sink.Open();
  sink.SetVolume(kFullVolume);
}

void SetMidiVolume(MidiSink& sink, quint32 word) { sink.SetVolume(word); }

quint32 VolumeWordForBar(int position, int maximum) {
  if (maximum <= 0) return 0;
  // The cast avoids integer division, which would give 0 for every position below `maximum`.
  const double level = std::nearbyint(double(position) / maximum * kMaxLevel);
  // Clamping comes before the conversion, because converting a negative double to an unsigned type
  // is undefined.
  return LevelBothChannels(quint32(std::clamp(level, 0.0, double(kMaxLevel))));
}

}  // namespace telvaro
