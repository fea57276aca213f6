#include "interpreter/translate.h"

#include <algorithm>

#include "interpreter/program_file.h"
#include "interpreter/program_text.h"
#include "interpreter/text_readers.h"

namespace telvaro {
namespace {

// Walks the statements of a program text as a run reads them, but every
// block once, whatever its count or condition, and with no values: a
// formula that is there counts as one that has a value, so the readers take
// from the rest what a run that goes on would take.
class CommandWordScan : public TextReaders<CommandWordScan> {
 public:
  explicit CommandWordScan(const QString& text) : TextReaders(text) {}

  // The command words found, ascending.
  std::vector<std::pair<TextRange, Command>> Scan() {
    std::vector<std::pair<int, int>> texts{{0, int(text_.size())}};
    while (!texts.empty()) {
      const auto [from, to] = texts.back();
      texts.pop_back();
      ScanText(Rest{from, to}, texts);
    }
    std::sort(found_.begin(), found_.end(), [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });
    return std::move(found_);
  }

  // What each statement found read, ascending; valid after Scan.
  std::vector<TextRange> Reads() {
    std::sort(reads_.begin(), reads_.end(), [](TextRange a, TextRange b) { return a.begin < b.begin; });
    return std::move(reads_);
  }

 private:
  friend class TextReaders<CommandWordScan>;

  FormulaOutcome Evaluate(int from, int to) const { return from < to ? FormulaOutcome{0, false} : FormulaOutcome{}; }
  void Report(Diagnostic) {}
  void Report(Diagnostic, int, int) {}

  // The statements of one text; the blocks they read go to `blocks`.
  void ScanText(Rest text, std::vector<std::pair<int, int>>& blocks) {
    for (;;) {
      Trim(text);
      if (text.pos >= text.end) return;
      const int wordEnd = FirstBlank(text);
      const Command command = FindCommand(View(text.pos, wordEnd));
      Rest rest = text;
      StartStatement(wordEnd);
      const StatementParts parts = ReadStatement(command, text, wordEnd, rest);
      if (parts.form == StatementParts::Form::kCommand) found_.emplace_back(TextRange{text.pos, wordEnd}, command);
      // A word that is no command is read alone, as the run reads it.
      reads_.push_back({text.pos, parts.form == StatementParts::Form::kMistake ? wordEnd : ReadEnd()});
      if (parts.elseWord) found_.emplace_back(*parts.elseWord, Command::kElse);
      for (const std::pair<int, int>& block : {parts.block, parts.elseBlock})
        if (block.first < block.second) blocks.push_back(block);
      text = rest;
    }
  }

  std::vector<std::pair<TextRange, Command>> found_;
  std::vector<TextRange> reads_;
};

// Capitals as `language` writes them: Azerbaijani capitalises i as İ.
QString UpperCase(QStringView text, Language language) {
  const QChar capitalI = RowOf(language).capitalI;
  QString out(text.size(), Qt::Uninitialized);
  QChar* upper = out.data();
  for (QChar c : text) *upper++ = c == u'i' ? capitalI : c.toUpper();
  return out;
}

}  // namespace

std::vector<CommandWord> FindCommandWords(const ProgramText& program) {
  std::vector<CommandWord> words;
  for (const auto& [range, command] : CommandWordScan(program.Text()).Scan()) {
    // A command word holds letters only, so normalisation deleted nothing
    // inside it and it stands in one line as it stands in the text.
    const std::vector<SourceRange> source = program.SourceRanges(range);
    if (source.size() != 1 || source[0].columnEnd - source[0].columnBegin != range.end - range.begin) continue;
    words.push_back({source[0].line, source[0].columnBegin, range.end - range.begin, command});
  }
  return words;
}

std::vector<TextRange> FindStatementReads(const ProgramText& program) {
  CommandWordScan scan(program.Text());
  scan.Scan();
  return scan.Reads();
}

std::vector<CommandWord> FindCommandWords(const QStringList& codeLines) {
  return FindCommandWords(BuildProgramText(codeLines));
}

std::vector<PlacedCommandWord> FindCommandWordsInText(const QString& text) {
  const LineIndex index = LineIndex::OfText(text);
  std::vector<PlacedCommandWord> placed;
  for (const CommandWord& word : FindCommandWords(BuildProgramTextOfFile(text)))
    placed.push_back({index.PositionOf({word.line, word.column}), word.length, word.command});
  return placed;
}

QString SpellLike(QStringView original, Command command, Language target) {
  const QString spelling = CommandSpelling(command, target);
  const bool anySmall = std::any_of(original.begin(), original.end(), [](QChar c) { return c.isLower(); });
  const bool anyCapital = std::any_of(original.begin(), original.end(), [](QChar c) { return c.isUpper(); });
  if (anyCapital && !anySmall) return UpperCase(spelling, target);
  if (!original.isEmpty() && original.front().isUpper())
    return UpperCase(QStringView(spelling).first(1), target) + spelling.sliced(1);
  return spelling;
}

QStringList TranslateProgram(const QStringList& codeLines, Language target) {
  QStringList lines = codeLines;
  const std::vector<CommandWord> words = FindCommandWords(codeLines);
  // The words come line by line, each line's in the order of its columns.
  std::vector<TextEdit> edits;
  for (auto word = words.begin(); word != words.end();) {
    const int line = word->line;
    const QString& original = codeLines[line];
    edits.clear();
    for (; word != words.end() && word->line == line; ++word)
      edits.push_back({word->column, word->length,
                       SpellLike(QStringView(original).sliced(word->column, word->length), word->command, target)});
    lines[line] = ApplyEdits(original, edits);
  }
  return lines;
}

std::vector<TextEdit> TranslationEdits(const QString& text, Language target) {
  std::vector<TextEdit> edits;
  for (const PlacedCommandWord& word : FindCommandWordsInText(text)) {
    const QStringView original = QStringView(text).sliced(word.position, word.length);
    QString spelling = SpellLike(original, word.command, target);
    if (spelling != original) edits.push_back({word.position, word.length, std::move(spelling)});
  }
  return edits;
}

}  // namespace telvaro
