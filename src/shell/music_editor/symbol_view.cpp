/*
 * Shows a melody as one wrapped run of symbol glyphs, keeping the text widget's caret and
 * selection but sending edits out as signals. An editing key becomes EditKeyPressed; the text
 * changes through SetSymbols, which replaces it, or Apply, which replays one change. Both reset
 * marked_, the index of the red symbol or -1. Caret moves made here are wrapped in moving_, so
 * that caretMoved leaves the palette alone for them.
 */
#include "shell/music_editor/symbol_view.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextCursor>

#include <algorithm>

#include "music/symbol_font.h"
#include "shell/music_editor/piano_keys.h"

namespace telvaro {

namespace {

constexpr int kSymbolPixelSize = 37;

}  // namespace

SymbolView::SymbolView(QWidget* parent) : QTextEdit(parent) {
  setUndoRedoEnabled(false);
  setAcceptRichText(false);
  setAcceptDrops(false);
  setTabChangesFocus(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The symbols form one long word; it has to break anywhere.
  setWordWrapMode(QTextOption::WrapAnywhere);
  QFont symbols(SymbolFontFamily());
  symbols.setPixelSize(kSymbolPixelSize);
  setFont(symbols);
  document()->setDefaultFont(symbols);
  // SetInactiveSelectionShowsMark starts from this copy each time, so a palette given to the view
  // later lasts only until its next call.
  normalPalette_ = palette();
  contextMenu_ = new QMenu(this);
  connect(this, &QTextEdit::cursorPositionChanged, this, &SymbolView::caretMoved);
}

int SymbolView::SelectionStart() const { return textCursor().selectionStart(); }

int SymbolView::SelectionLength() const {
  const QTextCursor cursor = textCursor();
  return cursor.selectionEnd() - cursor.selectionStart();
}

void SymbolView::SetSymbols(const QString& symbols) {
  // The old text goes as a whole, so its mark is only forgotten, not painted back.
  marked_ = -1;
  moving_ = true;
  setPlainText(symbols);
  // The new text takes the format at the old caret, which after a playback
  // is the red of the last mark.
  QTextCursor whole(document());
  whole.select(QTextCursor::Document);
  whole.setCharFormat(QTextCharFormat());
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::Start);
  setTextCursor(cursor);
  moving_ = false;
  SetInactiveSelectionShowsMark(false);
}

void SymbolView::Apply(const SymbolViewModel::Change& change) {
  // The model's texts are replaced whole by an insertion; a mark does not
  // survive that there, and does not here.
  if (marked_ >= 0) SetSymbolFormat(marked_, false);
  marked_ = -1;
  SetInactiveSelectionShowsMark(false);
  moving_ = true;
  QTextCursor cursor(document());
  // The count includes the separator that ends even an empty document, so the last caret position
  // is one less. With ten symbols, position 8 and removed 5 select 8 to 10.
  const int end = document()->characterCount() - 1;
  cursor.setPosition(std::min(change.position, end));
  cursor.setPosition(std::min(change.position + change.removed, end), QTextCursor::KeepAnchor);
  // Plain letters: new symbols must not take the red of a neighbour.
  cursor.insertText(change.inserted, QTextCharFormat());
  QTextCursor caret = textCursor();
  caret.setPosition(std::min(change.caret, document()->characterCount() - 1));
  setTextCursor(caret);
  moving_ = false;
  ensureCursorVisible();
}

void SymbolView::SetSymbolFormat(int index, bool marked) {
  const int end = document()->characterCount() - 1;
  if (index < 0 || index >= end) return;
  QTextCursor cursor(document());
  cursor.setPosition(index);
  cursor.setPosition(index + 1, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setForeground(marked ? QColor(Qt::red) : QColor(Qt::black));
  format.setFontWeight(marked ? QFont::Bold : QFont::Normal);
  cursor.mergeCharFormat(format);
}

// Mark(4) paints symbol 4 and leaves the caret at 5. Mark(-1) only clears the old mark and puts
// the caret at 0; an index past the end paints nothing and puts the caret at the end.
void SymbolView::Mark(int index) {
  if (marked_ >= 0) SetSymbolFormat(marked_, false);
  marked_ = index;
  SetSymbolFormat(index, true);
  moving_ = true;
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(index + 1, 0, document()->characterCount() - 1));
  setTextCursor(cursor);
  moving_ = false;
  ensureCursorVisible();
}

void SymbolView::SelectMark() {
  const int end = document()->characterCount() - 1;
  if (marked_ < 0 || marked_ >= end) return;
  moving_ = true;
  QTextCursor cursor = textCursor();
  cursor.setPosition(marked_);
  cursor.setPosition(marked_ + 1, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  moving_ = false;
  SetInactiveSelectionShowsMark(true);
}

void SymbolView::SetInactiveSelectionShowsMark(bool on) {
  if (!on) {
    setPalette(normalPalette_);
    return;
  }
  QPalette marked = normalPalette_;
  // Selected text is drawn in the palette's colours, not its own format, so the red must come from
  // here too. The active colours stay as they are for when the view has the focus.
  marked.setColor(QPalette::Inactive, QPalette::Highlight, marked.color(QPalette::Inactive, QPalette::Base));
  marked.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::red);
  setPalette(marked);
}

void SymbolView::caretMoved() {
  if (!moving_) SetInactiveSelectionShowsMark(false);
}

void SymbolView::keyPressEvent(QKeyEvent* event) {
  const Qt::Key position = UsLayoutKey(*event);
  // Ctrl shortcuts go by the key's place, so they work under a Cyrillic layout. Other Ctrl
  // combinations fall through to the switch, where Ctrl+Left still reaches the base class.
  if (event->modifiers() & Qt::ControlModifier) {
    const auto emitKey = [&](EditKey key) {
      event->accept();
      emit EditKeyPressed(key);
    };
    if (position == Qt::Key_C) return emitKey(EditKey::Copy);
    if (position == Qt::Key_V) return emitKey(EditKey::Paste);
    if (position == Qt::Key_X) return emitKey(EditKey::Cut);
  }
  switch (event->key()) {
    case Qt::Key_Delete:
      event->accept();
      emit EditKeyPressed(EditKey::Delete);
      return;
    case Qt::Key_Backspace:
      event->accept();
      emit EditKeyPressed(EditKey::Backspace);
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      QTextEdit::keyPressEvent(event);
      return;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The dialog's own keys.
      event->ignore();
      return;
    default:
      break;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    QTextEdit::keyPressEvent(event);
    return;
  }
  // Accepting without acting drops the key; an ignored one would go on to the parent widget.
  event->accept();
}

// Composed text arrives here rather than as key presses, so it is swallowed separately.
void SymbolView::inputMethodEvent(QInputMethodEvent* event) { event->accept(); }

// The base class's paste and drop pass through this function and the next.
bool SymbolView::canInsertFromMimeData(const QMimeData*) const { return false; }

void SymbolView::insertFromMimeData(const QMimeData*) {}

void SymbolView::contextMenuEvent(QContextMenuEvent* event) {
  // With an empty menu a right click shows nothing, not even the text widget's standard menu.
  if (!contextMenu_->isEmpty()) contextMenu_->exec(event->globalPos());
  event->accept();
}

}  // namespace telvaro
