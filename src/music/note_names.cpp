/*
 * Turns note numbers and duration codes into text and joins the pairs into one comma-separated
 * line for a melody.
 */
#include "music/note_names.h"

#include <QStringList>

#include <array>

#include "music/melody.h"

namespace telvaro {
namespace {

constexpr std::array<const char*, 12> kPitchClasses{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr std::array<const char*, kDurationCodeCount> kFractions{"1", "3/4", "1/2", "3/8", "1/4", "3/16", "1/8", "1/16"};
constexpr int kSemitones = 12;

}  // namespace

QString PitchName(int note) {
  if (note < 0) return {};
  // The quotient gives the octave and the remainder the pitch class: 49 / 12 - 1 = 3 and 49 % 12 =
  // 1, so "C#3". Notes 0 to 11 fall in octave -1.
  return QLatin1StringView(kPitchClasses[std::size_t(note % kSemitones)]) + QString::number(note / kSemitones - 1);
}

QString DurationFraction(int code) {
  if (code < 0 || code >= kDurationCodeCount) return {};
  return QLatin1StringView(kFractions[std::size_t(code)]);
}

QString MelodyDescription(QStringView melody, const QString& restWord) {
  QStringList parts;
  for (const MelodyGroup& group : MelodyGroups(melody)) {
    if (!group.Playable()) continue;
    // The rest is note 0, which PitchName would read out as "C-1".
    const QString pitch = group.note == kRestNote ? restWord : PitchName(group.note);
    parts.append(pitch + QLatin1Char(' ') + DurationFraction(group.code));
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace telvaro
