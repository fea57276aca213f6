#pragma once

// The font in which the music editor shows a melody's symbol text: the
// letters w d h j q i e s draw the whole, dotted half, half, dotted quarter,
// quarter, dotted eighth, eighth and sixteenth note, their capitals the
// matching rests, each one character wide. It ships inside the program.

#include <QString>

namespace telvaro {

inline constexpr char kSymbolFontResource[] = ":/fonts/TelvaroNotes.ttf";

// Registers the font with the application on the first call and returns its
// family name ("Telvaro Notes"); empty when it cannot be loaded. Needs the
// application object; call it from the GUI thread.
QString SymbolFontFamily();

}  // namespace telvaro
