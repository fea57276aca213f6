#include "interpreter/text_positions.h"

#include <algorithm>

namespace telvaro {

LineIndex LineIndex::OfText(QStringView text) {
  LineIndex index;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    index.starts_.push_back(start);
    index.ends_.push_back(i);
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  index.starts_.push_back(start);
  index.ends_.push_back(n);
  return index;
}

LineIndex LineIndex::OfLines(const QStringList& lines) {
  LineIndex index;
  index.starts_.reserve(std::size_t(lines.size()));
  index.ends_.reserve(std::size_t(lines.size()));
  qsizetype start = 0;
  for (const QString& line : lines) {
    index.starts_.push_back(start);
    index.ends_.push_back(start + line.size());
    start += line.size() + 1;
  }
  return index;
}

std::optional<SourcePoint> LineIndex::PointAt(qsizetype position) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  if (after == starts_.begin()) return std::nullopt;
  const std::size_t line = std::size_t(after - starts_.begin()) - 1;
  if (position >= ends_[line]) return std::nullopt;
  return SourcePoint{int(line), int(position - starts_[line])};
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
