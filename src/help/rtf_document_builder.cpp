#include "help/rtf_document_builder.h"

#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace telvaro::rtf {

namespace {

// Cells beyond this many in a row are merged into the last one, so that a
// row cannot make a table of unbounded width.
constexpr int kMaxColumns = 64;

}  // namespace

DocumentBuilder::DocumentBuilder(QTextDocument& document) : cursor_(&document) {}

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
  PutImage(format);
}

void DocumentBuilder::OpenRow(const std::vector<int>& cellRights) {
  Flush();
  if (!tableOpen_) {
    // The table begins a block of its own, so a held-back break before it
    // is not needed.
    breakPending_ = false;
    tableOpen_ = true;
    columnRights_ = cellRights;
  }
  breakPending_ = false;
  rowOpen_ = true;
  cellClosed_ = false;
  Row row;
  row.cells.emplace_back();
  row.declaredColumns = std::min(int(cellRights.size()), kMaxColumns);
  rows_.push_back(std::move(row));
}

void DocumentBuilder::EndCell(const QTextBlockFormat& format) {
  Flush();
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

void DocumentBuilder::BreakParagraph() {
  breakPending_ = false;
  if (tableOpen_) {
    CurrentCell().push_back({OpKind::kBreak, {}, {}});
  } else {
    cursor_.insertBlock();
  }
}

void DocumentBuilder::PutText(const QString& text, const QTextCharFormat& format) {
  if (tableOpen_) {
    CurrentCell().push_back({OpKind::kText, text, format});
  } else {
    cursor_.insertText(text, format);
  }
}

void DocumentBuilder::PutBlockFormat(const QTextBlockFormat& format) {
  if (tableOpen_) {
    CurrentCell().push_back({OpKind::kBlockFormat, {}, format});
  } else {
    cursor_.setBlockFormat(format);
  }
}

void DocumentBuilder::PutImage(const QTextImageFormat& format) {
  if (tableOpen_) {
    CurrentCell().push_back({OpKind::kImage, {}, format});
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
    } else {
      row.cells.back().push_back({OpKind::kText, QStringLiteral(" "), runFormat_});
    }
  }
  return row.cells.back();
}

}  // namespace telvaro::rtf
