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

// The help view lays a long document out a piece at a time while the window
// stays responsive, but it lays a paragraph or a table out whole, at a few
// microseconds a character and a few tenths of a millisecond a cell, and a
// word that does not fit on a line costs it a pass over the whole word for
// every line. These bounds keep each
// piece to a fraction of a second; the shipped help has paragraphs of about
// 500 characters at most, words of 53 and tables of about 120 cells.
//
// Characters (paragraph breaks included) of one paragraph outside tables, or
// of one whole table; the rest of it is cut.
constexpr int kMaxPieceLength = 20'000;
// Characters without a break opportunity: a longer word is given one, an
// invisible zero-width space, after this many.
constexpr int kMaxWordLength = 1'000;
// Cells of one table, counted as its rows times its columns; the rows that
// do not fit are cut.
constexpr int kMaxTableCells = 1'000;

// Reading costs about 10 µs a paragraph and far more a table, so beyond
// these bounds the rest of the document is cut and any file shows within a
// second or two; the shipped help has about 740 paragraphs and 10 tables.
// Blocks are paragraphs, table cells and the paragraphs within cells.
constexpr int kMaxDocumentBlocks = 100'000;
constexpr int kMaxDocumentTables = 2'000;

// Puts what the reader finds into a QTextDocument through one QTextCursor:
// text in runs of one format, paragraphs, pictures and tables.
//
// A paragraph break is held back until something follows it, so that the
// break that ends the last paragraph of a cell or of the document adds no
// empty paragraph. A table is collected row by row and inserted whole when
// it ends: QTextTable rebuilds its cell grid on every added row, which would
// make long tables quadratic.
//
// Where a piece is cut at the bounds above, `cutNote` is put in its place.
class DocumentBuilder {
 public:
  DocumentBuilder(QTextDocument& document, const QString& cutNote);

  void SetCharFormat(const QTextCharFormat& format);
  void AppendChar(char16_t c) {
    if (breakPending_) BreakParagraph();
    if (!TakesContent(c)) return;
    if (QChar::isSpace(c)) {
      wordLength_ = 0;
    } else if (++wordLength_ > kMaxWordLength && !QChar::isLowSurrogate(c)) {
      wordLength_ = 1;
      run_.append(kBreakOpportunity);
    }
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

  // How many paragraphs and tables were cut, and the document itself.
  int Cuts() const { return cuts_; }
  // Once the document is cut, nothing more is taken.
  bool Full() const { return full_; }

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

  static constexpr QChar kBreakOpportunity{0x200b};

  // Counts one character of the current piece; false once the piece is cut.
  // A low surrogate stays with its high half.
  bool TakesContent(char16_t c = 0) {
    if (droppingRow_ || full_) return false;
    if (pieceLength_ < kMaxPieceLength || (QChar::isLowSurrogate(c) && !pieceCut_)) {
      ++pieceLength_;
      return true;
    }
    if (!pieceCut_) CutPiece();
    return false;
  }
  void CutPiece();
  // Counts a block of the document; false once the document is cut.
  bool TakesBlock();
  void CutDocument();
  void StartPiece();
  void PutNote();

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

  QString cutNote_;
  int cuts_ = 0;
  int pieceLength_ = 0;
  bool pieceCut_ = false;
  int wordLength_ = 0;
  int blocks_ = 0;
  int tables_ = 0;
  bool full_ = false;

  bool tableOpen_ = false;
  bool rowOpen_ = false;
  bool cellClosed_ = false;
  std::vector<Row> rows_;
  std::vector<int> columnRights_;
  // The widest row so far, in cells.
  int tableColumns_ = 1;
  // Rows beyond kMaxTableCells are not kept; their content is dropped as it
  // comes, so that a long table costs no memory either.
  bool droppingRow_ = false;
  bool rowsCut_ = false;
};

}  // namespace telvaro::rtf
