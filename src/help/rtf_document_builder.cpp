#include "help/rtf_document_builder.h"

#include <QColor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace telvaro::rtf {

namespace {

// Cells beyond this many in a row are merged into the last one, so that a
// row cannot make a table of unbounded width.
constexpr int kMaxColumns = 64;

// The note where text is cut stands apart from the text around it, whatever
// that text's colours and sizes.
QTextCharFormat NoteFormat() {
  QTextCharFormat format;
  format.setFontItalic(true);
  format.setForeground(QColor(110, 110, 110));
  return format;
}

}  // namespace

DocumentBuilder::DocumentBuilder(QTextDocument& document, const QString& cutNote)
    : cursor_(&document), cutNote_(cutNote) {}

void DocumentBuilder::SetCharFormat(const QTextCharFormat& format) {
  Flush();
  runFormat_ = format;
}

void DocumentBuilder::EndParagraph(const QTextBlockFormat& format) {
  Flush();
  if (breakPending_) BreakParagraph();
  PutBlockFormat(format);
  breakPending_ = true;
}

void DocumentBuilder::InsertImage(const QTextImageFormat& format) {
  if (breakPending_) BreakParagraph();
  Flush();
  if (TakesContent()) PutImage(format);
}

void DocumentBuilder::OpenRow(const std::vector<int>& cellRights) {
  Flush();
  if (full_) return;
  // The cells of the tables before count only once these are inserted.
  if (!tableOpen_ && (++tables_ > kMaxDocumentTables || blocks_ >= kMaxDocumentBlocks)) {
    CutDocument();
    return;
  }
  if (!tableOpen_) {
    // The table begins a block of its own, so a held-back break before it
    // is not needed.
    breakPending_ = false;
    tableOpen_ = true;
    columnRights_ = cellRights;
    tableColumns_ = 1;
    StartPiece();
  }
  breakPending_ = false;
  rowOpen_ = true;
  cellClosed_ = false;
  const int declaredColumns = std::min(int(cellRights.size()), kMaxColumns);
  // The first row always fits: no row is wider than kMaxColumns.
  droppingRow_ = rowsCut_ || (int(rows_.size()) + 1) * std::max(tableColumns_, declaredColumns) > kMaxTableCells;
  if (droppingRow_) {
    rowsCut_ = true;
    return;
  }
  tableColumns_ = std::max(tableColumns_, declaredColumns);
  Row row;
  row.cells.emplace_back();
  row.declaredColumns = declaredColumns;
  rows_.push_back(std::move(row));
}

void DocumentBuilder::EndCell(const QTextBlockFormat& format) {
  Flush();
  if (droppingRow_ || !rowOpen_) {
    breakPending_ = false;
    return;
  }
  if (!breakPending_) PutBlockFormat(format);
  breakPending_ = false;
  CurrentCell();
  cellClosed_ = true;
}

void DocumentBuilder::EndRow() {
  Flush();
  breakPending_ = false;
  rowOpen_ = false;
}

void DocumentBuilder::CloseTable() {
  if (!tableOpen_) return;
  Flush();
  breakPending_ = false;
  int columns = 1;
  for (const Row& row : rows_) columns = std::max({columns, int(row.cells.size()), row.declaredColumns});
  // A row wider than those before it can leave too many kept rows.
  if (const std::size_t fitting = std::max(kMaxTableCells / columns, 1); rows_.size() > fitting) {
    rows_.resize(fitting);
    rowsCut_ = true;
  }

  QTextTableFormat tableFormat;
  tableFormat.setBorder(1);
  tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  tableFormat.setBorderCollapse(true);
  tableFormat.setCellSpacing(0);
  tableFormat.setCellPadding(3);
  if (!columnRights_.empty()) {
    QList<QTextLength> widths;
    int left = 0;
    for (int right : columnRights_) {
      if (widths.size() == columns) break;
      widths.append(QTextLength(QTextLength::FixedLength, std::max(right - left, 0) / kTwipsPerPixel));
      left = right;
    }
    tableFormat.setColumnWidthConstraints(widths);
  }

  blocks_ += int(rows_.size()) * columns;
  QTextTable* table = cursor_.insertTable(int(rows_.size()), columns, tableFormat);
  for (int r = 0; r < int(rows_.size()); ++r) {
    const std::vector<Cell>& cells = rows_[r].cells;
    for (int c = 0; c < int(cells.size()); ++c) {
      QTextCursor cellCursor = table->cellAt(r, c).firstCursorPosition();
      for (const Op& op : cells[c]) {
        switch (op.kind) {
          case OpKind::kText: cellCursor.insertText(op.text, op.format.toCharFormat()); break;
          case OpKind::kBlockFormat: cellCursor.setBlockFormat(op.format.toBlockFormat()); break;
          case OpKind::kBreak: cellCursor.insertBlock(); break;
          case OpKind::kImage: cellCursor.insertImage(op.format.toImageFormat()); break;
        }
      }
    }
  }
  cursor_ = table->lastCursorPosition();
  cursor_.movePosition(QTextCursor::NextBlock);

  rows_.clear();
  columnRights_.clear();
  tableOpen_ = false;
  rowOpen_ = false;
  cellClosed_ = false;
  droppingRow_ = false;
  StartPiece();
  if (rowsCut_) {
    rowsCut_ = false;
    ++cuts_;
    // The note takes the paragraph after the table; what follows starts
    // another.
    PutNote();
    breakPending_ = true;
  }
}

void DocumentBuilder::Finish(const QTextBlockFormat& format) {
  if (tableOpen_) {
    if (rowOpen_ && !cellClosed_) EndCell(format);
    CloseTable();
    return;
  }
  Flush();
  if (!breakPending_) PutBlockFormat(format);
  breakPending_ = false;
}

void DocumentBuilder::Flush() {
  if (run_.isEmpty()) return;
  PutText(run_, runFormat_);
  run_.clear();
}

void DocumentBuilder::StartPiece() {
  pieceLength_ = 0;
  pieceCut_ = false;
  wordLength_ = 0;
}

bool DocumentBuilder::TakesBlock() {
  if (full_) return false;
  if (++blocks_ <= kMaxDocumentBlocks) return true;
  CutDocument();
  return false;
}

void DocumentBuilder::CutDocument() {
  Flush();
  full_ = true;
  ++cuts_;
  PutNote();
}

void DocumentBuilder::CutPiece() {
  Flush();
  pieceCut_ = true;
  ++cuts_;
  PutNote();
}

void DocumentBuilder::PutNote() {
  if (cutNote_.isEmpty()) return;
  if (tableOpen_) {
    CurrentCell().push_back({OpKind::kText, cutNote_, NoteFormat()});
  } else {
    cursor_.insertText(cutNote_, NoteFormat());
  }
}

void DocumentBuilder::BreakParagraph() {
  breakPending_ = false;
  if (tableOpen_) {
    // Within a table a break is one more character of the table.
    if (TakesContent() && TakesBlock()) CurrentCell().push_back({OpKind::kBreak, {}, {}});
  } else if (TakesBlock()) {
    cursor_.insertBlock();
    StartPiece();
  }
}

// Once a table is cut, nothing more of it is kept but its cells.
void DocumentBuilder::PutText(const QString& text, const QTextCharFormat& format) {
  if (tableOpen_) {
    if (!droppingRow_ && !pieceCut_) CurrentCell().push_back({OpKind::kText, text, format});
  } else {
    cursor_.insertText(text, format);
  }
}

void DocumentBuilder::PutBlockFormat(const QTextBlockFormat& format) {
  if (tableOpen_) {
    if (!droppingRow_ && !pieceCut_) CurrentCell().push_back({OpKind::kBlockFormat, {}, format});
  } else {
    cursor_.setBlockFormat(format);
  }
}

void DocumentBuilder::PutImage(const QTextImageFormat& format) {
  if (tableOpen_) {
    if (!droppingRow_ && !pieceCut_) CurrentCell().push_back({OpKind::kImage, {}, format});
  } else {
    cursor_.insertImage(format);
  }
}

DocumentBuilder::Cell& DocumentBuilder::CurrentCell() {
  Row& row = rows_.back();
  if (cellClosed_) {
    cellClosed_ = false;
    if (int(row.cells.size()) < kMaxColumns) {
      row.cells.emplace_back();
      tableColumns_ = std::max(tableColumns_, int(row.cells.size()));
    } else {
      row.cells.back().push_back({OpKind::kText, QStringLiteral(" "), runFormat_});
    }
  }
  return row.cells.back();
}

}  // namespace telvaro::rtf
