#pragma once

// The music editor's piano: 36 keys, three octaves from C3 (note 48) to B5
// (note 83), the computer key that plays each one and the label that the
// symbols button shows on it.

#include <QKeyEvent>

#include <span>

namespace telvaro {

struct PianoKey {
  int note;          // MIDI key number
  bool black;
  int left;          // x of the key in the window
  Qt::Key pcKey;     // the key at that place on a US keyboard
  const char* label; // what the key shows while the labels are on
};

inline constexpr int kLowestPianoNote = 48;
inline constexpr int kHighestPianoNote = 83;

std::span<const PianoKey> PianoKeys();
// The piano key of `note`; null outside 48..83.
const PianoKey* FindPianoKey(int note);
// The note a computer key plays (the key as a US keyboard names it), or 0.
int KeyToNote(Qt::Key usKey);

// The key that sits where the pressed key sits on a US keyboard, whatever
// layout is active: on X11 and Wayland the hardware key code says where the
// key is (a Russian "Й" or an Azerbaijani "ö" is still Q or [); elsewhere,
// and for synthetic events without a code, the key the event names.
Qt::Key UsLayoutKey(const QKeyEvent& event);

}  // namespace telvaro
