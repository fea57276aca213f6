/*
 * Checks the arithmetic that ties positions in a text to lines and columns, and the edits made at
 * such positions. A line index comes from a text with its real breaks, from separate lines, or
 * from a text whose lines are laid end to end with one place for each break; the last two must
 * agree. Edits are given by position in the unedited text and are applied either to a string or
 * through a callback. Two smaller checks cover line separators in document text and keys made from
 * ranges.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "interpreter/text_positions.h"

namespace telvaro {
namespace {

using Spans = std::vector<std::pair<qsizetype, qsizetype>>;

// A span ends before the line's break, so the gap up to the next start shows how wide the break
// is: "a\r\nb" gives 0 to 1 and 3 to 4, a gap of two.
Spans LineSpans(const LineIndex& index) {
  Spans spans;
  for (int line = 0; line < index.LineCount(); ++line) spans.emplace_back(index.LineStart(line), index.LineEnd(line));
  return spans;
}

TEST(LineIndex, SplitsTextAtEveryKindOfLineBreak) {
  const std::pair<const char*, Spans> rows[] = {
      {"", {{0, 0}}},
      {"abc", {{0, 3}}},
      {"a\r\nb", {{0, 1}, {3, 4}}},
      {"a\rb\nc", {{0, 1}, {2, 3}, {4, 5}}},
      {"a\n", {{0, 1}, {2, 2}}},          // an empty last line
      {"a\r\n", {{0, 1}, {3, 3}}},
      {"\n\r", {{0, 0}, {1, 1}, {2, 2}}},  // LF then CR: two breaks, not one
      {"\r\r\n\n", {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
  };
  // An empty text still has one line. In "\r\r\n\n" the second CR pairs with the LF after it,
  // which makes three breaks and four lines.
  for (const auto& [text, spans] : rows) EXPECT_EQ(LineSpans(LineIndex::OfText(QString::fromLatin1(text))), spans) << text;
}

TEST(LineIndex, GoesFromEveryCharacterToItsLineAndColumnAndBack) {
  const char* const texts[] = {"", "abc", "ab\r\ncd\ref\n\ngh", "\r\n\r\n", "x\n"};
  for (const char* raw : texts) {
    const QString text = QString::fromLatin1(raw);
    const LineIndex index = LineIndex::OfText(text);
    EXPECT_FALSE(index.PointAt(-1)) << raw;
    EXPECT_FALSE(index.PointAt(text.size())) << raw;
    for (qsizetype p = 0; p < text.size(); ++p) {
      const std::optional<SourcePoint> point = index.PointAt(p);
      const bool lineBreak = text[p] == u'\r' || text[p] == u'\n';
      // Break characters belong to no column, so a point must be present exactly where the
      // character is neither CR nor LF.
      ASSERT_EQ(point.has_value(), !lineBreak) << raw << " at " << p;
      if (!point) continue;
      EXPECT_LT(index.LineStart(point->line) + point->column, index.LineEnd(point->line)) << raw << " at " << p;
      EXPECT_EQ(index.PositionOf(*point), p) << raw << " at " << p;
    }
  }
}

TEST(LineIndex, LaysLinesEndToEndWithOnePlaceForEachBreak) {
  const LineIndex index = LineIndex::OfLines({"ab", "", "c"});
  EXPECT_EQ(LineSpans(index), (Spans{{0, 2}, {3, 3}, {4, 5}}));
  EXPECT_EQ(index.PointAt(1), (SourcePoint{0, 1}));
  EXPECT_FALSE(index.PointAt(2));  // the break after "ab"
  EXPECT_FALSE(index.PointAt(3));  // the empty line holds only its break
  EXPECT_EQ(index.PointAt(4), (SourcePoint{2, 0}));
  EXPECT_FALSE(index.PointAt(5));
  EXPECT_EQ(index.PositionOf({2, 0}), 4);

  // A list without lines has a count of 0, unlike an empty text, which has one line.
  const LineIndex none = LineIndex::OfLines({});
  EXPECT_EQ(none.LineCount(), 0);
  EXPECT_FALSE(none.PointAt(0));
}

TEST(LineIndex, LaysTheLinesOfATextEndToEndAsTheLinesThemselves) {
  const char* const texts[] = {"", "abc", "a\r\nb", "a\rb\nc", "a\n", "\n\r", "\r\r\n\n", "ab\r\n\r\ncd\r"};
  for (const char* raw : texts) {
    const QString text = QString::fromLatin1(raw);
    QStringList lines;
    // The lines are cut out by the index with real breaks, so both ways of splitting the text have
    // to agree. For "a\r\nb" this index starts "b" at 3, but laid end to end it starts at 2.
    const LineIndex ofText = LineIndex::OfText(text);
    for (int line = 0; line < ofText.LineCount(); ++line)
      lines.append(text.mid(ofText.LineStart(line), ofText.LineEnd(line) - ofText.LineStart(line)));
    const LineIndex endToEnd = LineIndex::OfLinesIn(text);
    EXPECT_EQ(LineSpans(endToEnd), LineSpans(LineIndex::OfLines(lines))) << raw;
    // Joining with a single character gives the laid length, 3 for "a" and "b", even where the
    // break in the text was CR LF.
    const qsizetype laidLength = lines.join(u' ').size();
    for (qsizetype p = -1; p <= laidLength; ++p)
      EXPECT_EQ(endToEnd.PointAt(p), LineIndex::OfLines(lines).PointAt(p)) << raw << " at " << p;
  }
}

// An edit is a position, a length and a replacement. One whose end lies past the start of the next
// is dropped: in "abcdef" the edit over 0 to 3 runs into the one at 2, so "ab" stays and "cd"
// becomes "Y". Insertions at the same position keep their order.
TEST(ApplyEdits, KeepsTheTextBetweenEditsAndLeavesOutOverlaps) {
  struct Row {
    const char* text;
    std::vector<TextEdit> edits;
    const char* edited;
  };
  const Row rows[] = {
      {"forward 1 right 2", {}, "forward 1 right 2"},
      {"forward 1 right 2", {{0, 7, "irəli"}, {10, 5, "sağa"}}, "irəli 1 sağa 2"},
      {"abc", {{0, 3, "xyz"}}, "xyz"},
      {"abc", {{1, 1, ""}}, "ac"},
      {"abc", {{3, 0, "!"}, {0, 0, "¡"}}, "¡abc"},  // not ascending: the first reaches past the second
      {"abc", {{0, 0, "¡"}, {3, 0, "!"}}, "¡abc!"},
      // Edits that only touch are all applied.
      {"abcd", {{0, 2, "X"}, {2, 2, "Y"}}, "XY"},
      {"abcd", {{2, 0, "1"}, {2, 0, "2"}, {2, 1, "3"}}, "ab123d"},
      // An edit that reaches into the next is left out; the later one stays.
      {"abcdef", {{0, 3, "X"}, {2, 2, "Y"}, {5, 1, "Z"}}, "abYeZ"},
      {"abcdef", {{1, 4, "X"}, {2, 1, "Y"}, {3, 1, "Z"}}, "abYZef"},
  };
  for (const Row& r : rows) {
    const QString text = QString::fromUtf8(r.text);
    EXPECT_EQ(ApplyEdits(text, r.edits), QString::fromUtf8(r.edited)) << r.text;
    // Edit by edit in the order handed out, each at its position in the
    // text before any edit, as an editor's document is edited.
    QString edited = text;
    // Positions are not adjusted as the string changes, so the edits must arrive last first. Were
    // "forward" replaced by the shorter "irəli" first, "right" would move from 10 to 8 and its
    // edit would miss.
    ApplyEdits(r.edits, [&edited](const TextEdit& edit) { edited.replace(edit.position, edit.length, edit.replacement); });
    EXPECT_EQ(edited, QString::fromUtf8(r.edited)) << r.text;
  }
}

TEST(CodeSectionText, TurnsBothSeparatorsOfTheDocumentIntoLineBreaks) {
  const QString raw = QStringLiteral("a") + QChar::ParagraphSeparator + QStringLiteral("b") + QChar::LineSeparator +
                      QStringLiteral("c") + QChar::Nbsp + QStringLiteral("\td");
  // Both separators become one character each, so the length stays 8 and positions still fit. The
  // no-break space and the tab are kept.
  EXPECT_EQ(CodeSectionText(raw), QStringLiteral("a\nb\nc") + QChar::Nbsp + QStringLiteral("\td"));
}

// The ranges are picked to collide under weaker keys: {0, 1} and {1, 0} if the two ends were just
// added, {1, 0} and {0, 65536} if begin were shifted by only 16 bits.
TEST(PositionKey, DiffersForEveryTwoRanges) {
  const std::vector<TextRange> ranges{{0, 0},       {0, 1},       {1, 0},       {1, 1},         {0, 1 << 16}, {1 << 16, 0},
                                      {1, 1 << 16}, {0, INT_MAX}, {INT_MAX, 0}, {INT_MAX, INT_MAX}, {65535, 65536}};
  std::set<quint64> keys;
  for (const TextRange& range : ranges) keys.insert(PositionKey(range));
  // The set drops equal keys, so a smaller size means that two ranges shared one.
  EXPECT_EQ(keys.size(), ranges.size());
}

}  // namespace
}  // namespace telvaro
