/*
 * Edits a melody through Insert and Remove, which change the symbol text and then the melody text
 * at the matching place. The Change they return describes the symbol text only, so a view can
 * repeat it. Copy fills a buffer for each text, Paste puts both back through Insert, and Cut is
 * Copy followed by Remove.
 */
#include "music/symbol_view_model.h"

#include <algorithm>

#include "music/melody.h"

namespace telvaro {
namespace {

// QString::insert pads with blanks past the end; a melody text must never
// gain characters that no edit put there.
QString Spliced(const QString& text, qsizetype position, const QString& piece) {
  position = std::clamp<qsizetype>(position, 0, text.size());
  return text.left(position) + piece + text.mid(position);
}

void RemoveFrom(QString& text, qsizetype start, qsizetype length) {
  if (start < 0 || start >= text.size() || length <= 0) return;
  text.remove(start, length);
}

}  // namespace

bool SymbolViewModel::Load(const QString& melody) {
  melody_ = melody;
  const SymbolText rebuilt = SymbolTextFromMelody(melody_);
  symbols_ = rebuilt.symbols;
  return rebuilt.complete;
}

SymbolViewModel::Change SymbolViewModel::Insert(int position, const QString& symbols, const QString& groups) {
  position = std::clamp(position, 0, int(symbols_.size()));
  symbols_ = Spliced(symbols_, position, symbols);
  // With four characters to a group, symbol 2 starts at character 8. The position is widened
  // first, so that the product cannot overflow an int.
  melody_ = Spliced(melody_, qsizetype(position) * kGroupLength, groups);
  return {position, 0, symbols, position + int(symbols.size())};
}

SymbolViewModel::Change SymbolViewModel::Remove(int start, int length) {
  if (start < 0 || length <= 0) return {std::max(start, 0), 0, {}, std::max(start, 0)};
  // The count reported is cut to what the text holds: start 3 and length 5 in a text of 6 symbols
  // give 3.
  const int removed = start < symbols_.size() ? std::min(length, int(symbols_.size()) - start) : 0;
  RemoveFrom(symbols_, start, length);
  RemoveFrom(melody_, qsizetype(start) * kGroupLength, qsizetype(length) * kGroupLength);
  return {start, removed, {}, start};
}

SymbolViewModel::Change SymbolViewModel::InsertNote(int position, int note, int code) {
  return Insert(position, QString(SymbolLetter(code, note == kRestNote)), NoteGroupText(note, code));
}

void SymbolViewModel::Copy(int start, int length) {
  symbolClipboard_ = symbols_.mid(start, length);
  noteClipboard_ = melody_.mid(qsizetype(start) * kGroupLength, qsizetype(length) * kGroupLength);
}

SymbolViewModel::Change SymbolViewModel::Paste(int position) {
  return Insert(position, symbolClipboard_, noteClipboard_);
}

SymbolViewModel::Change SymbolViewModel::Cut(int start, int length) {
  // The copy has to come first, while the selection is still in the texts.
  Copy(start, length);
  return Remove(start, length);
}

SymbolViewModel::Change SymbolViewModel::DeleteForward(int start, int length) {
  // No selection counts as one symbol; at the end of the text Remove then reports 0 removed.
  return Remove(start, length > 0 ? length : 1);
}

SymbolViewModel::Change SymbolViewModel::DeleteBackward(int start, int length) {
  if (length > 0) return Remove(start, length);
  if (start <= 0) return {0, 0, {}, 0};
  return Remove(start - 1, 1);
}

}  // namespace telvaro
