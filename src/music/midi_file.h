#pragma once

// A melody as a Standard MIDI File, for other programs to open: format 0,
// one track, program 0 on channel 1, each note at its value's length.

#include <QByteArray>
#include <QString>

namespace telvaro {

inline constexpr int kMidiTicksPerQuarter = 480;

// The file's bytes for a melody text played at `tempo` (the rate bar's
// number). The groups are walked as the playback worker walks them: a rest
// only lets time pass, a group that breaks the notation is left out. The
// tempo event makes the file as fast as the editor's own playback, so a
// quarter lasts 24000 / tempo ms (200 ms at 120); tempos beyond what the
// event can hold (below 2) are taken as the nearest it can.
QByteArray MelodyToMidiFile(const QString& melodyText, int tempo);

// Writes MelodyToMidiFile's bytes to `path`, replacing it whole only when
// every byte is written. False with the system's reason in `error`.
bool WriteMidiFile(const QString& path, const QString& melodyText, int tempo, QString* error);

}  // namespace telvaro
