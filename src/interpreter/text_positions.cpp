#include "interpreter/text_positions.h"

#include <algorithm>

namespace telvaro {

LineIndex LineIndex::Split(QStringView text, bool keepBreaks) {
  const qsizetype n = text.size();
  const char16_t* const chars = text.utf16();
  LineIndex index;
  // Counted first, so that the index of a long file is allocated once, at
  // its size. Most files break their lines with LF alone: counted in one
  // sweep, each LF is a break and a line start is its place in the text.
  if (std::find(chars, chars + n, u'\r') == chars + n) {
    index.starts_.reserve(std::size_t(std::count(chars, chars + n, u'\n')) + 1);
    index.starts_.push_back(0);
    for (qsizetype i = 0; i < n; ++i)
      if (chars[i] == u'\n') index.starts_.push_back(qint32(i + 1));
    index.lastEnd_ = qint32(n);
    return index;
  }
  qsizetype breaks = 0;
  bool anyCrLf = false;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == u'\n') {
      ++breaks;
    } else if (c == u'\r') {
      if (i + 1 < n && text[i + 1] == u'\n') {
        anyCrLf = true;
        ++i;
      }
      ++breaks;
    }
  }
  index.starts_.reserve(std::size_t(breaks) + 1);
  if (keepBreaks && anyCrLf) index.crLf_.reserve(std::size_t(breaks));
  qint32 start = 0;    // of the current line in the index
  qsizetype from = 0;  // of the current line in `text`
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    const bool crLf = c == u'\r' && i + 1 < n && text[i + 1] == u'\n';
    index.starts_.push_back(start);
    if (keepBreaks && anyCrLf) index.crLf_.push_back(crLf);
    start += qint32(i - from) + (keepBreaks && crLf ? 2 : 1);
    if (crLf) ++i;
    from = i + 1;
  }
  index.starts_.push_back(start);
  index.lastEnd_ = start + qint32(n - from);
  return index;
}

LineIndex LineIndex::OfText(QStringView text) { return Split(text, true); }

LineIndex LineIndex::OfLinesIn(QStringView text) { return Split(text, false); }

LineIndex LineIndex::OfLines(const QStringList& lines) {
  LineIndex index;
  index.starts_.reserve(std::size_t(lines.size()));
  qint32 start = 0;
  for (const QString& line : lines) {
    index.starts_.push_back(start);
    index.lastEnd_ = start + qint32(line.size());
    start = index.lastEnd_ + 1;
  }
  return index;
}

std::optional<SourcePoint> LineIndex::PointAt(qsizetype position) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  if (after == starts_.begin()) return std::nullopt;
  const int line = int(after - starts_.begin()) - 1;
  if (position >= LineEnd(line)) return std::nullopt;
  return SourcePoint{line, int(position - LineStart(line))};
}

QString CodeSectionText(QString rawDocumentText) {
  rawDocumentText.replace(QChar::ParagraphSeparator, u'\n');
  rawDocumentText.replace(QChar::LineSeparator, u'\n');
  return rawDocumentText;
}

QString ApplyEdits(QStringView text, const std::vector<TextEdit>& edits) {
  // The pieces come from the end back: the text after an edit, then what
  // the edit puts in.
  std::vector<QStringView> pieces;
  qsizetype rest = text.size();
  qsizetype length = text.size();
  ApplyEdits(edits, [&](const TextEdit& edit) {
    const qsizetype editEnd = edit.position + edit.length;
    pieces.push_back(text.sliced(editEnd, rest - editEnd));
    pieces.push_back(edit.replacement);
    rest = edit.position;
    length += edit.replacement.size() - edit.length;
  });
  QString out;
  out.reserve(length);
  out.append(text.first(rest));
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) out.append(*piece);
  return out;
}

}  // namespace telvaro
