/*
 * Turns each statement's range in the program text into a begin and end in the document once, at
 * construction; both lookups then binary search that one list. OfWord relies on its order by the
 * start of the read, At on its order by document position.
 */
#include "shell/code_section/statement_places.h"

#include <algorithm>

#include "interpreter/translate.h"

namespace telvaro {

StatementPlaces::StatementPlaces(const ProgramText& program, const QString& codeText) {
  const LineIndex lines = LineIndex::OfText(codeText);
  for (const TextRange read : FindStatementReads(program)) {
    const std::vector<SourceRange> source = program.SourceRanges(read);
    // A statement without source, or one that ends past the last line of codeText, gets no place,
    // so LineStart is not asked for a line beyond the text.
    if (source.empty() || source.back().line >= lines.LineCount()) continue;
    places_.push_back({read, int(lines.LineStart(source.front().line)) + source.front().columnBegin,
                       int(lines.LineStart(source.back().line)) + source.back().columnEnd});
  }
}

const StatementPlaces::Place* StatementPlaces::OfWord(int wordPosition) const {
  const auto it = std::lower_bound(places_.begin(), places_.end(), wordPosition,
                                   [](const Place& place, int position) { return place.read.begin < position; });
  // When no statement begins exactly here, lower_bound stops at the next one, so the match has to
  // be checked.
  return it != places_.end() && it->read.begin == wordPosition ? &*it : nullptr;
}

const StatementPlaces::Place* StatementPlaces::At(int position) const {
  // The last statement that begins at or before the position; where two
  // touch ("]forward"), the one that begins there.
  const auto after = std::upper_bound(places_.begin(), places_.end(), position,
                                      [](int position, const Place& place) { return position < place.begin; });
  if (after == places_.begin()) return nullptr;
  const Place& place = *std::prev(after);
  // With a place from 10 to 20, position 20 still finds it; 21 gives null unless another statement
  // begins there.
  return position <= place.end ? &place : nullptr;
}

}  // namespace telvaro
