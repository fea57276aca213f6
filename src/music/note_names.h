#pragma once

// Names of notes and note values for people and screen readers: the same
// ASCII in every language.

#include <QString>
#include <QStringView>

namespace telvaro {

// "C4" for note 60, "C#3" for 49: the pitch class and the octave, middle C
// in octave 4.
QString PitchName(int note);
// The length of duration code `code` (0..7) as a fraction of a whole note:
// "1", "3/4", "1/2", "3/8", "1/4", "3/16", "1/8", "1/16".
QString DurationFraction(int code);
// A melody text read out group by group, "C3 1/4, D3 1/8, <rest> 1/2", with
// `restWord` for the rests. Groups that break the notation are left out.
QString MelodyDescription(QStringView melody, const QString& restWord);

}  // namespace telvaro
