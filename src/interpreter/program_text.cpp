#include "interpreter/program_text.h"

#include <algorithm>

namespace telvaro {

namespace {

bool DropsBlanksBefore(QChar c) {
  switch (c.unicode()) {
    case u')': case u'+': case u'-': case u'*': case u'/': case u'^': return true;
    default: return false;
  }
}
bool DropsBlanksAfter(QChar c) { return c == u'(' || DropsBlanksBefore(c); }

// Calls keep(from, to) for each stretch [from, to) of `line` that
// normalisation keeps, in order. Only runs of blanks are ever deleted, each
// as a whole: a run before one of ")+-*/^", and a run after one of
// "()+-*/^" unless that character is the first of the line once the first
// kind of runs is gone.
template <class Keep>
void ForEachKeptStretch(QStringView line, Keep keep) {
  if (std::all_of(line.begin(), line.end(), IsBlankOrControl)) return;
  const qsizetype n = line.size();
  qsizetype i = 0;
  while (line[i] == u' ') ++i;  // the line holds more than blanks
  const qsizetype firstWord = i;
  const bool leadingDropped = i > 0 && DropsBlanksBefore(line[i]);
  const bool firstCharacterOpens = i == 0 || leadingDropped;
  qsizetype keptFrom = leadingDropped ? i : 0;
  while (i < n) {
    while (i < n && line[i] != u' ') ++i;
    qsizetype blanksEnd = i;
    while (blanksEnd < n && line[blanksEnd] == u' ') ++blanksEnd;
    if (blanksEnd == i) break;
    const QChar before = line[i - 1];
    const bool beforeOpens = firstCharacterOpens && i - 1 == firstWord;
    const bool drop = (blanksEnd < n && DropsBlanksBefore(line[blanksEnd])) ||
                      (DropsBlanksAfter(before) && !beforeOpens);
    if (drop) {
      keep(keptFrom, i);
      keptFrom = blanksEnd;
    }
    i = blanksEnd;
  }
  if (keptFrom < n) keep(keptFrom, n);
}

}  // namespace

QString NormalizeLine(const QString& line) {
  QString out;
  out.reserve(line.size());
  ForEachKeptStretch(line, [&](qsizetype from, qsizetype to) { out.append(QStringView(line).sliced(from, to - from)); });
  return out;
}

template <class NextLine>
ProgramText ProgramText::Build(LineIndex lines, qsizetype brackets, NextLine nextLine) {
  ProgramText program;
  program.lines_ = std::move(lines);
  const int lineCount = program.lines_.LineCount();
  if (lineCount == 0) return program;
  // Building only deletes characters, besides the blank put before each
  // line and each "[": this is room enough, allocated once.
  program.text_.resize(program.lines_.LineEnd(lineCount - 1) + 1 + brackets);
  QChar* const begin = program.text_.data();
  QChar* out = begin;

  // A new run starts wherever the next character is not the one after the
  // previous character's code position.
  int nextSource = -2;
  const auto put = [&](QChar c, int source) {
    if (source != nextSource) program.runs_.push_back({int(out - begin), source});
    nextSource = source == ProgramText::kInserted ? source : source + 1;
    *out++ = c;
  };
  for (int index = 0; index < lineCount; ++index) {
    const QStringView line = nextLine(program.lines_, index);
    const int lineStart = int(program.lines_.LineStart(index));
    // The blank before a line stands for the line break before it.
    put(u' ', index == 0 ? ProgramText::kInserted : lineStart - 1);
    const QChar* chars = line.data();
    const auto putStretch = [&](qsizetype from, qsizetype to) {
      qsizetype i = from;
      while (i < to) {
        // Up to the next "[" or CR the characters go over as they are, as
        // one run of consecutive sources.
        qsizetype plainEnd = i;
        while (plainEnd < to && chars[plainEnd] != u'[' && chars[plainEnd] != u'\r') ++plainEnd;
        if (plainEnd > i) {
          const int source = lineStart + int(i);
          if (source != nextSource) program.runs_.push_back({int(out - begin), source});
          out = std::copy(chars + i, chars + plainEnd, out);
          nextSource = lineStart + int(plainEnd);
          i = plainEnd;
          if (i == to) break;
        }
        const int source = lineStart + int(i);
        if (chars[i] == u'[') {
          put(u' ', ProgramText::kInserted);
          put(u'[', source);
        } else if (i + 1 < to && chars[i + 1] == u'\n') {
          put(u' ', source);
          ++i;
        } else {
          put(chars[i], source);
        }
        ++i;
      }
    };
    if (std::find(line.begin(), line.end(), u'"') != line.end())
      putStretch(0, line.size());
    else
      ForEachKeptStretch(line, putStretch);
  }
  program.text_.truncate(out - begin);
  return program;
}

ProgramText BuildProgramText(const QStringList& codeLines) {
  qsizetype brackets = 0;
  for (const QString& line : codeLines) brackets += line.count(u'[');
  return ProgramText::Build(LineIndex::OfLines(codeLines), brackets,
                            [&codeLines](const LineIndex&, int index) { return QStringView(codeLines[index]); });
}

ProgramText BuildProgramTextOfFile(QStringView fileText) {
  qsizetype from = 0;  // where the next line starts in the file's text
  const auto nextLine = [fileText, &from](const LineIndex& lines, int index) {
    const QStringView line = fileText.sliced(from, lines.LineEnd(index) - lines.LineStart(index));
    from += line.size();
    if (from < fileText.size()) {
      const bool crLf = fileText[from] == u'\r' && from + 1 < fileText.size() && fileText[from + 1] == u'\n';
      from += crLf ? 2 : 1;
    }
    return line;
  };
  const char16_t* const chars = fileText.utf16();
  return ProgramText::Build(LineIndex::OfLinesIn(fileText), std::count(chars, chars + fileText.size(), u'['), nextLine);
}

std::vector<ProgramText::Run>::const_iterator ProgramText::RunAt(int position) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                      [](int p, const Run& run) { return p < run.textBegin; });
  return after - 1;
}

std::optional<SourcePoint> ProgramText::SourceOf(int position) const {
  if (position < 0 || position >= text_.size()) return std::nullopt;
  const auto run = RunAt(position);
  if (run->source == kInserted) return std::nullopt;
  return lines_.PointAt(run->source + (position - run->textBegin));
}

std::vector<SourceRange> ProgramText::SourceRanges(TextRange range) const {
  std::vector<SourceRange> out;
  const int begin = std::max(range.begin, 0);
  const int end = std::min(range.end, int(text_.size()));
  if (begin >= end) return out;
  auto run = RunAt(begin);
  auto next = run + 1;
  const QChar* chars = text_.constData();
  int line = -1;
  qsizetype lineBegin = 0, lineEnd = 0;  // code positions of the current line
  for (int p = begin; p < end; ++p) {
    while (next != runs_.end() && next->textBegin <= p) run = next++;
    // Blanks put in are blanks, so skipping blanks skips them too.
    if (IsBlankOrControl(chars[p])) continue;
    const int source = run->source + (p - run->textBegin);
    if (line < 0 || source < lineBegin || source >= lineEnd) {
      const std::optional<SourcePoint> point = lines_.PointAt(source);
      if (!point) continue;
      line = point->line;
      lineBegin = lines_.LineStart(line);
      lineEnd = lines_.LineEnd(line);
    }
    const int column = int(source - lineBegin);
    if (!out.empty() && out.back().line == line)
      out.back().columnEnd = column + 1;
    else
      out.push_back({line, column, column + 1});
  }
  return out;
}

}  // namespace telvaro
