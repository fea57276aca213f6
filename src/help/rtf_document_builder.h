#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextFormat>

#include <vector>

class QTextDocument;

namespace telvaro::rtf {

// Lengths in RTF are in twips (1/1440 inch); the document is laid out at
// 96 pixels per inch.
constexpr double kTwipsPerPixel = 15.0;

// Puts what the reader finds into a QTextDocument through one QTextCursor:
// text in runs of one format, paragraphs, pictures and tables.
//
// A paragraph break is held back until something follows it, so that the
// break that ends the last paragraph of a cell or of the document adds no
// empty paragraph. A table is collected row by row and inserted whole when
// it ends: QTextTable rebuilds its cell grid on every added row, which would
// make long tables quadratic.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(QTextDocument& document);

  void SetCharFormat(const QTextCharFormat& format);
  void AppendChar(char16_t c) {
    if (breakPending_) BreakParagraph();
    run_.append(QChar(c));
  }
  // Ends the current paragraph, which takes the given format.
  void EndParagraph(const QTextBlockFormat& format);
  void InsertImage(const QTextImageFormat& format);

  bool InTable() const { return tableOpen_; }
  bool InRow() const { return tableOpen_ && rowOpen_; }
  // Starts a row, and a table when none is open. cellRights are the right
  // edges of the row's cells in twips, measured from its left edge.
  void OpenRow(const std::vector<int>& cellRights);
  // Ends the current cell; its last paragraph takes the given format.
  void EndCell(const QTextBlockFormat& format);
  void EndRow();
  void CloseTable();

  // Writes out what is still held back; the last paragraph takes the given
  // format unless a paragraph break already ended it.
  void Finish(const QTextBlockFormat& format);

 private:
  enum class OpKind { kText, kBlockFormat, kBreak, kImage };
  struct Op {
    OpKind kind;
    QString text;
    QTextFormat format;
  };
  using Cell = std::vector<Op>;
  struct Row {
    std::vector<Cell> cells;
    int declaredColumns = 0;
  };

  void Flush();
  void BreakParagraph();
  void PutText(const QString& text, const QTextCharFormat& format);
  void PutBlockFormat(const QTextBlockFormat& format);
  void PutImage(const QTextImageFormat& format);
  Cell& CurrentCell();

  QTextCursor cursor_;
  QString run_;
  QTextCharFormat runFormat_;
  bool breakPending_ = false;

  bool tableOpen_ = false;
  bool rowOpen_ = false;
  bool cellClosed_ = false;
  std::vector<Row> rows_;
  std::vector<int> columnRights_;
};

}  // namespace telvaro::rtf
