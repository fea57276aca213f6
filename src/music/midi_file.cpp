#include "music/midi_file.h"

#include <algorithm>

#include "files/checked_file.h"
#include "music/melody.h"
#include "music/midi.h"

namespace telvaro {
namespace {

constexpr int kTicksPerSixteenth = kMidiTicksPerQuarter / 4;
// A quarter is four sixteenths of 6000 / tempo ms each.
constexpr qint64 kQuarterMicrosecondsAtTempo1 = 4 * 6000 * 1000;
constexpr qint64 kMaxTempoEventValue = 0xFFFFFF;
// The largest delta time four 7-bit groups hold.
constexpr qint64 kMaxDeltaTicks = 0x0FFFFFFF;

constexpr char kNoteOff = char(0x80);
constexpr char kNoteOn = char(0x90);
constexpr char kProgramChange = char(0xC0);
constexpr char kMeta = char(0xFF);
constexpr char kText = 0x01;
constexpr char kSetTempo = 0x51;
constexpr char kEndOfTrack = 0x2F;

void AppendBigEndian(QByteArray& out, quint32 value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xFF));
}

// Delta times are written in 7-bit groups, most significant first, every
// group but the last with its top bit set.
void AppendVariableLength(QByteArray& out, quint32 value) {
  char groups[5];
  int count = 0;
  do {
    groups[count++] = char(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.append(char(groups[--count] | 0x80));
  out.append(groups[0]);
}

// A wait longer than one delta time can say (a file of very many rests) is
// carried over by empty text events, which no player acts on.
void AppendDelay(QByteArray& out, qint64 ticks) {
  for (; ticks > kMaxDeltaTicks; ticks -= kMaxDeltaTicks) {
    AppendVariableLength(out, quint32(kMaxDeltaTicks));
    out.append(kMeta).append(kText).append(char(0));
  }
  AppendVariableLength(out, quint32(ticks));
}

quint32 MicrosecondsPerQuarter(int tempo) {
  const qint64 rate = std::max(tempo, 2);
  const qint64 micro = (kQuarterMicrosecondsAtTempo1 + rate / 2) / rate;
  return quint32(std::clamp<qint64>(micro, 1, kMaxTempoEventValue));
}

QByteArray TrackEvents(const QString& melodyText, int tempo) {
  QByteArray track;
  AppendVariableLength(track, 0);
  track.append(kMeta).append(kSetTempo).append(char(3));
  AppendBigEndian(track, MicrosecondsPerQuarter(tempo), 3);

  AppendVariableLength(track, 0);
  track.append(kProgramChange).append(char(0));

  qint64 pending = 0;  // ticks since the last event: rests before the next note
  for (const MelodyGroup& group : MelodyGroups(melodyText)) {
    if (!group.Playable()) continue;
    const quint32 ticks = quint32(DurationSixteenths[group.code] * kTicksPerSixteenth);
    if (group.note == kRestNote) {
      pending += ticks;
      continue;
    }
    AppendDelay(track, pending);
    track.append(kNoteOn).append(char(group.note)).append(char(kFullVelocity));
    AppendVariableLength(track, ticks);
    track.append(kNoteOff).append(char(group.note)).append(char(kFullVelocity));
    pending = 0;
  }

  // A closing rest still belongs to the melody's length.
  AppendDelay(track, pending);
  track.append(kMeta).append(kEndOfTrack).append(char(0));
  return track;
}

}  // namespace

QByteArray MelodyToMidiFile(const QString& melodyText, int tempo) {
  const QByteArray track = TrackEvents(melodyText, tempo);
  QByteArray file("MThd");
  AppendBigEndian(file, 6, 4);
  AppendBigEndian(file, 0, 2);  // format 0
  AppendBigEndian(file, 1, 2);  // one track
  AppendBigEndian(file, kMidiTicksPerQuarter, 2);
  file.append("MTrk");
  AppendBigEndian(file, quint32(track.size()), 4);
  file.append(track);
  return file;
}

bool WriteMidiFile(const QString& path, const QString& melodyText, int tempo, QString* error) {
  return WriteFileChecked(path, MelodyToMidiFile(melodyText, tempo), error);
}

}  // namespace telvaro
