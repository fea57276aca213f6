#include "shell/code_section/program_highlighter.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <array>

#include "interpreter/keywords.h"
#include "interpreter/program_text.h"

namespace telvaro {
namespace {

// A command word runs up to the next space; a bracket ends it too, as the
// bracket starts or ends a block, and a quote, as a word glued to a quote
// is read as text.
bool EndsWord(QChar c) { return c == u' ' || c == u'[' || c == u']' || c == u'"'; }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
bool IsComparisonSign(QChar c) { return c == u'<' || c == u'>' || c == u'='; }

// The operators that a line without quoted text is glued to: spaces before
// the first set and after the second set are removed before the run.
constexpr QStringView kGluedAfterWord = u")+-*/^";
constexpr QStringView kGluedBeforeWord = u"()+-*/^";

qsizetype LongestSpelling() {
  static const qsizetype longest = [] {
    qsizetype length = 0;
    for (const CommandRow& row : CommandTable())
      for (const char* spelling : row.spellings) length = std::max(length, QString::fromUtf8(spelling).size());
    return length;
  }();
  return longest;
}

// Whether the word [from, to) of `line` is read as a command: it stands on
// its own (no quote touches it, and on a normalised line no operator
// follows or precedes it across spaces) and it is a spelling of one.
// `firstNonSpace` is the position of the line's first character that is
// not a space, or -1 on a line with quoted text, which is not normalised.
bool IsCommandWord(QStringView line, qsizetype from, qsizetype to, qsizetype firstNonSpace) {
  const qsizetype length = to - from;
  if (length < 2 || length > LongestSpelling() || !line[from].isLetter()) return false;
  if (from > 0 && line[from - 1] == u'"') return false;
  if (to < line.size() && line[to] == u'"') return false;
  if (firstNonSpace >= 0) {
    qsizetype next = to;
    while (next < line.size() && line[next] == u' ') ++next;
    if (next < line.size() && kGluedAfterWord.contains(line[next])) return false;
    qsizetype previous = from - 1;
    while (previous >= 0 && line[previous] == u' ') --previous;
    if (previous >= 0 && kGluedBeforeWord.contains(line[previous])) {
      // An operator that is the line's first character keeps the spaces
      // after it; spaces in front of it go when they stand before ")+-*/^".
      const bool firstOfLine =
          previous == firstNonSpace && (previous == 0 || kGluedAfterWord.contains(line[previous]));
      if (!firstOfLine) return false;
    }
  }
  return FindCommand(line.sliced(from, length)) != Command::kNotACommand;
}

QTextCharFormat MakeFormat(QRgb colour, bool bold = false) {
  QTextCharFormat format;
  format.setForeground(QColor(colour));
  if (bold) format.setFontWeight(QFont::Bold);
  return format;
}

}  // namespace

ProgramHighlighter::ProgramHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

const QTextCharFormat& ProgramHighlighter::Format(Kind kind) {
  // Contrast on white: keyword 9.9, number 5.3, text 7.9, bracket 8.5,
  // comparison 5.4.
  static const std::array<QTextCharFormat, 5> formats{
      MakeFormat(0x0033B3, true),  // dark blue
      MakeFormat(0x007A5E),        // deep green
      MakeFormat(0xA31515),        // dark red
      MakeFormat(0x8B008B),        // dark magenta
      MakeFormat(0xA85300),        // brown orange
  };
  return formats[static_cast<std::size_t>(kind)];
}

void ProgramHighlighter::highlightBlock(const QString& line) {
  const QChar* chars = line.constData();
  const qsizetype size = line.size();
  // Lines with quoted text are taken as they stand; the others lose the
  // spaces around operators before the run.
  qsizetype firstNonSpace = -1;
  if (!line.contains(u'"')) {
    firstNonSpace = 0;
    while (firstNonSpace < size && chars[firstNonSpace] == u' ') ++firstNonSpace;
  }
  qsizetype i = 0;
  while (i < size) {
    const QChar c = chars[i];
    if (c == u'"') {
      qsizetype end = i + 1;
      while (end < size && chars[end] != u'"') ++end;
      end = std::min(end + 1, size);
      setFormat(int(i), int(end - i), Format(Kind::Text));
      i = end;
    } else if (c == u'[' || c == u']') {
      setFormat(int(i), 1, Format(Kind::Bracket));
      ++i;
    } else if (IsBlankOrControl(c)) {
      ++i;
    } else {
      qsizetype end = i + 1;
      while (end < size && !EndsWord(chars[end])) ++end;
      if (IsCommandWord(line, i, end, firstNonSpace))
        setFormat(int(i), int(end - i), Format(Kind::Keyword));
      else
        ColourWordInside(chars, i, end);
      i = end;
    }
  }
}

// Numbers and comparison signs inside a word that is not a command:
// "x<=10", "forward-10", "i=i+1". Digits that end a name ("x1") are part of
// the name.
void ProgramHighlighter::ColourWordInside(const QChar* chars, qsizetype from, qsizetype to) {
  qsizetype i = from;
  while (i < to) {
    if (IsComparisonSign(chars[i])) {
      setFormat(int(i), 1, Format(Kind::Comparison));
      ++i;
    } else if (IsDigit(chars[i]) && (i == from || !IsNamePart(chars[i - 1]))) {
      qsizetype end = i + 1;
      while (end < to && IsDigit(chars[end])) ++end;
      setFormat(int(i), int(end - i), Format(Kind::Number));
      i = end;
    } else {
      ++i;
    }
  }
}

}  // namespace telvaro
