#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

#include "interpreter/text_positions.h"

namespace telvaro {

// A blank or a control character (code 32 or below): what lines, statements
// and arguments are trimmed of.
inline bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }

// Columns [columnBegin, columnEnd) of one code line.
struct SourceRange {
  int line = 0;
  int columnBegin = 0;
  int columnEnd = 0;
  bool operator==(const SourceRange&) const = default;
};

// The text a run reads, built from the code lines, with the way back from
// its characters to the lines. Building deletes blanks (normalisation) and
// puts blanks in (one before each line, one before every "["), so positions
// differ from the lines' columns; the map keeps only where they start to
// differ, which for a program with nothing to normalise and no brackets is
// the blank before the first line alone.
class ProgramText {
 public:
  const QString& Text() const { return text_; }
  // The code character behind the text character at `position`; nothing for
  // a blank that building the text put in.
  std::optional<SourcePoint> SourceOf(int position) const;
  // The code behind [range.begin, range.end), one range per line, ascending:
  // on each line from the first to the last character of the range that is
  // no blank or control character, so blanks normalisation deleted between
  // them are inside, blanks building put in never count, and lines where the
  // range holds nothing else are left out. Costs the length of the range.
  std::vector<SourceRange> SourceRanges(TextRange range) const;

 private:
  friend ProgramText BuildProgramText(const QStringList& codeLines);
  friend ProgramText BuildProgramTextOfFile(QStringView fileText);

  // The text of the lines that `nextLine(lines, index)` hands over, asked
  // for each line in order; `lines` lays them end to end and they hold
  // `brackets` "[" in all.
  template <class NextLine>
  static ProgramText Build(LineIndex lines, qsizetype brackets, NextLine nextLine);

  // Positions of the code are positions in the lines laid end to end, one
  // place for the line break between each two (lines_). A text character
  // at p inside a run maps to source + (p - textBegin); the source of a run
  // of blanks put in is kInserted.
  static constexpr int kInserted = -1;
  struct Run {
    int textBegin;
    int source;
  };
  // The run holding text position `position` (runs_ is never empty once
  // built, and its first run begins at 0).
  std::vector<Run>::const_iterator RunAt(int position) const;

  QString text_;
  std::vector<Run> runs_;
  LineIndex lines_;
};

// The program text built from the code lines: lines without a double quote
// are normalised, each line is preceded by one blank, CR LF pairs become
// blanks and every "[" gets a blank in front of it.
ProgramText BuildProgramText(const QStringList& codeLines);
// The same for the text of a whole program file, its lines split as
// SplitProgramLines splits them, without a string per line: what keeps the
// run of a long file within a few times its size.
ProgramText BuildProgramTextOfFile(QStringView fileText);
// Removes blanks before ")+-*/^" and after "()+-*/^", except around a first
// character of the line.
QString NormalizeLine(const QString& line);

}  // namespace telvaro
