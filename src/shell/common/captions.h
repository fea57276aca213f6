#pragma once

#include <QString>

#include <array>
#include <span>

#include "interpreter/language.h"

namespace telvaro {

// What a caption row sets on its control.
enum class CaptionTarget {
  MenuTitle,   // the title of a QMenu
  ActionText,  // the text of a menu item (QAction)
  Hint,        // the tooltip of a tool button
  Label,       // the text of a QLabel
};

struct CaptionRow {
  // Object names of the controls: a menu item and its twin in the code
  // section's context menu share a row; the second name may be null.
  std::array<const char*, 2> controls;
  CaptionTarget target;
  Translated text;
};

// Every caption and hint of the main window that follows the user-interface
// language, in the order the language switch sets them. The turtle item of
// the Run menu is not here: its text depends on the turtle's visibility.
std::span<const CaptionRow> MainWindowCaptions();

// The Run menu's turtle item while the turtle is shown and while it is hidden.
const Translated& HideTurtleCaption();
const Translated& ShowTurtleCaption();

// Questions and their Yes/No captions.
const Translated& SaveQuestion();
const Translated& ExitQuestion();
// Asked at start-up when the last session left unsaved work behind.
const Translated& RestoreQuestion();
const Translated& YesCaption();
const Translated& NoCaption();

// Error boxes. Each takes the file name or reason through QString::arg.
const Translated& CannotWriteFileError();  // %1 file, %2 reason
const Translated& CannotReadFileError();   // %1 file, %2 reason
const Translated& ProgramTooLargeError();  // %1 file, %2 the most kilobytes the window opens
const Translated& NoPrinterError();
// Save as picture's file types besides JPEG, as the file dialog lists them.
const Translated& PngPictureFilter();
const Translated& SvgPictureFilter();

// Check a class: the folder dialog's title, whether to compare with a model,
// the progress (%1 done, %2 of all) and its button, the error of a folder
// that cannot be read (%1 folder, %2 reason) and of a runner that cannot be
// started (%1 program, %2 reason).
const Translated& ClassFolderTitle();
const Translated& ModelQuestion();
const Translated& ClassProgress();
const Translated& CancelCaption();
const Translated& CannotReadFolderError();
const Translated& CannotRunError();
const Translated& PrintFailedError();

}  // namespace telvaro
