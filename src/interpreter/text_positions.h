#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace telvaro {

// The characters [begin, end) of the program text.
struct TextRange {
  int begin = 0;
  int end = 0;
  bool operator==(const TextRange&) const = default;
};

// A character of the code lines: 0-based line and column, the column
// counted in UTF-16 code units of that line.
struct SourcePoint {
  int line = 0;
  int column = 0;
  bool operator==(const SourcePoint&) const = default;
};

// One number for a range of a text, to remember things by in a hash: two
// ranges share a key only when they are the same range.
inline quint64 PositionKey(TextRange range) { return (quint64(quint32(range.begin)) << 32) | quint32(range.end); }

// Where each line of a text starts and where its characters end, to go from
// a position of the text to a line and column and back. Positions are those
// of a program text (below 2^31 characters); four bytes and a bit per line
// keep the index of a file of empty lines within a few times its size.
class LineIndex {
 public:
  // The lines of `text` as a program file splits into lines: CR LF, a lone
  // CR and a lone LF each end one. There is always at least one line.
  static LineIndex OfText(QStringView text);
  // `lines` laid end to end with one character between each two, the
  // place of the line break that would join them.
  static LineIndex OfLines(const QStringList& lines);
  // The lines of `text`, split as OfText splits them, laid end to end as
  // OfLines lays them: OfLines(SplitProgramLines(text)) without a string
  // per line.
  static LineIndex OfLinesIn(QStringView text);

  int LineCount() const { return int(starts_.size()); }
  qsizetype LineStart(int line) const { return starts_[std::size_t(line)]; }
  // Where the line's characters end and its line break, if any, begins.
  qsizetype LineEnd(int line) const {
    const std::size_t next = std::size_t(line) + 1;
    if (next == starts_.size()) return lastEnd_;
    return starts_[next] - (!crLf_.empty() && crLf_[std::size_t(line)] ? 2 : 1);
  }
  qsizetype PositionOf(SourcePoint point) const { return LineStart(point.line) + point.column; }
  // The line and column of the character at `position`; nothing for a
  // character of a line break and for a position outside the lines.
  std::optional<SourcePoint> PointAt(qsizetype position) const;

 private:
  // The lines of `text` end to end, each break kept as it is written
  // (`keepBreaks`) or taking one place.
  static LineIndex Split(QStringView text, bool keepBreaks);

  std::vector<qint32> starts_;
  // Whether the break after each line is CR LF; empty when none is.
  std::vector<bool> crLf_;
  qint32 lastEnd_ = 0;
};

// The code section's text from the raw text of its document, where blocks
// are separated by U+2029 and the lines of a block by U+2028: both are line
// breaks of the code, "\n" each, so positions stay positions of the
// document. The raw text, unlike the plain text, keeps no-break spaces.
QString CodeSectionText(QString rawDocumentText);

// One change of a text: [position, position + length) becomes `replacement`.
struct TextEdit {
  qsizetype position = 0;
  qsizetype length = 0;
  QString replacement;
  bool operator==(const TextEdit&) const = default;
};

// Hands each of `edits`, given ascending, to apply(edit) from the last to
// the first, so that the positions, which count in the text before any
// edit, still hold when an edit's turn comes. An edit that reaches into the
// one after it is left out; edits that only touch are all applied, and
// insertions at one place come out in their order.
template <class Apply>
void ApplyEdits(const std::vector<TextEdit>& edits, Apply&& apply) {
  const TextEdit* next = nullptr;
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    if (next && edit->position + edit->length > next->position) continue;
    apply(*edit);
    next = &*edit;
  }
}

// `text` with `edits` applied as above, built in one pass.
QString ApplyEdits(QStringView text, const std::vector<TextEdit>& edits);

}  // namespace telvaro
