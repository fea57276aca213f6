#pragma once

#include <QTextEdit>

#include "music/symbol_view_model.h"

class QMenu;

namespace telvaro {

// The music editor's line of note symbols. Nothing typed gets in: the
// editing keys are handed to the window, which changes the melody and then
// repeats the change here; the arrow, Home, End and page keys move the caret
// and the selection as usual; every other key is dropped. Positions are
// symbols, one character each.
class SymbolView : public QTextEdit {
  Q_OBJECT

 public:
  enum class EditKey { Copy, Paste, Cut, Delete, Backspace };

  explicit SymbolView(QWidget* parent = nullptr);

  // Start and length of the selection, in symbols.
  int SelectionStart() const;
  int SelectionLength() const;

  void SetSymbols(const QString& symbols);
  void Apply(const SymbolViewModel::Change& change);

  // The playing symbol: red and bold, the one marked before back to black.
  // While the view lacks the focus the caret sits after the symbol, so no
  // selection colour covers it.
  void Mark(int index);
  // Selects the marked symbol, shown red on the page colour while the view
  // lacks the focus, as when playback ends.
  void SelectMark();
  int MarkedSymbol() const { return marked_; }

  // Shown by a right click; the window fills it.
  QMenu* contextMenu() const { return contextMenu_; }

 signals:
  void EditKeyPressed(EditKey key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void SetSymbolFormat(int index, bool marked);
  void SetInactiveSelectionShowsMark(bool on);
  void caretMoved();

  QMenu* contextMenu_ = nullptr;
  QPalette normalPalette_;
  int marked_ = -1;
  bool moving_ = false;  // the view itself moves the caret
};

}  // namespace telvaro
