#pragma once

// MIDI output: the sink interface behind which the sound leaves the system,
// the messages the players send, and the stop signal that makes a note's
// wait end early.

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace telvaro {

// Where short messages go. Implementations accept calls from several threads
// (the editor's playback and the playback worker share one sink) and never
// fail loudly: without a device they stay silent.
class MidiSink {
 public:
  virtual ~MidiSink() = default;
  virtual void Open() = 0;
  // Low 16 bits the left level, high 16 bits the right, 0 silent to 0xFFFF full.
  virtual void SetVolume(quint32 word) = 0;
  // Bits 0-7 status, 8-15 first data byte, 16-23 second data byte.
  virtual void ShortMessage(quint32 word) = 0;
};

class NullMidiSink : public MidiSink {
 public:
  void Open() override {}
  void SetVolume(quint32) override {}
  void ShortMessage(quint32) override {}
};

// Keeps every short message with the time it arrived, for tests and the
// runner's --midi-log.
class RecordingMidiSink : public MidiSink {
 public:
  struct Event {
    qint64 milliseconds;  // since the sink was made
    quint32 word;
  };

  RecordingMidiSink();
  void Open() override;
  void SetVolume(quint32 word) override;
  void ShortMessage(quint32 word) override;

  std::vector<Event> Events() const;
  std::vector<quint32> Volumes() const;
  bool Opened() const;
  // One line per message: milliseconds, a blank, the word as 0x and eight
  // upper-case hex digits ("412 0x007F3C90").
  QString LogText() const;
  bool WriteLog(const QString& path, QString* error = nullptr) const;

 private:
  const std::chrono::steady_clock::time_point start_;
  mutable std::mutex mutex_;
  bool opened_ = false;
  std::vector<Event> events_;
  std::vector<quint32> volumes_;
};

// A flag that a waiting thread can be woken by. Raise() wakes every wait at
// once; Reset() arms it again for the next worker.
class StopSignal {
 public:
  void Raise();
  void Reset();
  bool Raised() const;
  // Waits `milliseconds` (0 or less: not at all). False when the signal was
  // raised before the time was up.
  bool WaitFor(int milliseconds);

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool raised_ = false;
};

inline constexpr int kFullVelocity = 127;
inline constexpr quint32 kFullVolume = 0xFFFFFFFFu;

// status + data1 × 256 + data2 × 65536, each byte taken by its low 8 bits.
quint32 MidiShortMessage(int status, int data1, int data2);
void SendProgramChange(MidiSink& sink, int program);
void SendNoteOn(MidiSink& sink, int note, int velocity);
void SendNoteOff(MidiSink& sink, int note, int velocity);
// Note-on, the wait, note-off; a rest (note 0) only waits. With a stop
// signal the wait ends when it is raised, and the note is then left without
// its note-off, to die away as the instrument lets it; the result is false.
// Without one the calling thread simply sleeps.
bool SoundNote(MidiSink& sink, int note, int milliseconds, StopSignal* stop = nullptr);
// Opens the output and turns both channels full up.
void OpenMidiOutput(MidiSink& sink);
void SetMidiVolume(MidiSink& sink, quint32 word);
// The volume word for the editor's volume bar: level = position / maximum ×
// 65535, halves to even, clamped to 0..65535, in both halves. Bar 50 of 100
// gives 0x80008000.
quint32 VolumeWordForBar(int position, int maximum);

}  // namespace telvaro
