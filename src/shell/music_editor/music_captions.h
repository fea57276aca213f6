#pragma once

// The texts of the music editor window in every language: its title and
// captions, its notices and the texts it adds of its own (the refused-name
// notice, the export command, screen-reader names).

#include <span>

#include "interpreter/language.h"

namespace telvaro {

struct MusicCaption {
  // Object name of the control: the window itself, a label or a button.
  const char* control;
  Translated text;
};

inline constexpr char kMusicEditorObjectName[] = "musicEditorWindow";

// The window's title and every fixed caption, in the order the language
// switch sets them. The symbols button is not here: its text depends on
// whether the key labels show.
std::span<const MusicCaption> MusicEditorCaptions();
// The symbols button while the labels show, and while they do not.
const Translated& HideSymbolsCaption();
const Translated& ShowSymbolsCaption();

// Notices. The last three follow the quoted list entry and a blank.
const Translated& OkCaption();
const Translated& NoMelodySelectedNotice();
const Translated& NoSuchMelodyNotice();
const Translated& OverwriteMelodyQuestion();
const Translated& MelodySavedNotice();
const Translated& DeleteMelodyQuestion();
const Translated& DeleteMelodyFailedNotice();
const Translated& MissingMelodyNotice();

// A melody name that would lead out of the Music folder.
const Translated& RefusedMelodyNameNotice();
// Delete on a melody that only a read-only folder holds (follows the quoted
// entry and a blank).
const Translated& ReadOnlyMelodyNotice();
// The context menu of the symbol view and of the saved-melodies list.
const Translated& ExportMidiCaption();
// Screen-reader name of the duration list, which shows no caption.
const Translated& NoteLengthName();

}  // namespace telvaro
