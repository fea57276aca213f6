#pragma once

// The melody the music editor edits, held as two texts kept in step: the
// melody text (4 characters per note group) and the symbol text (one letter
// per group, the letter k belonging to characters 4k to 4k+3). Every edit
// takes positions counted in symbols and changes both texts, so a view that
// shows the symbols never has to know about groups. Positions past the end
// of a text change nothing there.

#include <QString>

namespace telvaro {

class SymbolViewModel {
 public:
  // What an edit did to the symbol text, so that a view can repeat it on
  // its own text instead of replacing the whole of it.
  struct Change {
    int position = 0;  // where in the symbol text
    int removed = 0;   // symbols taken away there
    QString inserted;  // symbols put in their place
    int caret = 0;     // where the caret goes afterwards
  };

  const QString& Melody() const { return melody_; }
  const QString& Symbols() const { return symbols_; }
  const QString& SymbolClipboard() const { return symbolClipboard_; }
  const QString& NoteClipboard() const { return noteClipboard_; }

  // Takes a melody file's text as the melody text and rebuilds the symbols
  // from it. False when a group's duration character is not a code 0..7:
  // the melody text is then the whole text all the same, and the symbols
  // stop before that group.
  bool Load(const QString& melody);

  // Note `note` (0 for a rest) of duration code `code` (0..7) goes in at
  // symbol `position`; the caret goes after it.
  Change InsertNote(int position, int note, int code);
  // Fills the two buffers with `length` symbols from `start` and their groups.
  void Copy(int start, int length);
  // The buffers go in at `position`; the caret goes after them.
  Change Paste(int position);
  // Copy, then the selection goes; the caret stays at `start`.
  Change Cut(int start, int length);
  // The Delete key: the selection, or without one the symbol after `start`.
  Change DeleteForward(int start, int length);
  // Backspace: the selection, or without one the symbol before `start`.
  Change DeleteBackward(int start, int length);

 private:
  Change Insert(int position, const QString& symbols, const QString& groups);
  Change Remove(int start, int length);

  QString melody_;
  QString symbols_;
  QString symbolClipboard_;
  QString noteClipboard_;
};

}  // namespace telvaro
