#include "shell/code_section/program_highlighter.h"

#include <QColor>
#include <QFont>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <climits>

#include "interpreter/program_text.h"
#include "interpreter/text_positions.h"

namespace telvaro {
namespace {

// A word runs up to the next space, bracket or quote.
bool EndsWord(QChar c) { return c == u' ' || c == u'[' || c == u']' || c == u'"'; }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
bool IsComparisonSign(QChar c) { return c == u'<' || c == u'>' || c == u'='; }

// The kind of each character of a line; nothing for plain ones.
using Kinds = std::vector<std::optional<ProgramHighlighter::Kind>>;

// Numbers and comparison signs inside a word: "x<=10", "forward-10",
// "i=i+1". Digits that end a name ("x1") are part of the name.
void ColourWordInside(QStringView line, qsizetype from, qsizetype to, Kinds& kinds) {
  qsizetype i = from;
  while (i < to) {
    if (IsComparisonSign(line[i])) {
      kinds[i++] = ProgramHighlighter::Kind::Comparison;
    } else if (IsDigit(line[i]) && (i == from || !IsNamePart(line[i - 1]))) {
      for (; i < to && IsDigit(line[i]); ++i) kinds[i] = ProgramHighlighter::Kind::Number;
    } else {
      ++i;
    }
  }
}

// Where the command words `before` a change of [from, from + removed) to
// `added` characters and those `after` it differ, in positions after the
// change, ascending.
std::vector<int> ChangedReadings(const std::vector<PlacedCommandWord>& before,
                                 const std::vector<PlacedCommandWord>& after, int from, int removed, int added) {
  // Words in the removed text are gone; the words after it moved.
  const auto moved = [=](const PlacedCommandWord& word) -> std::optional<PlacedCommandWord> {
    if (word.position + word.length <= from) return word;
    if (word.position < from + removed) return std::nullopt;
    PlacedCommandWord shifted = word;
    shifted.position += added - removed;
    return shifted;
  };
  std::vector<int> changed;
  auto old = before.begin();
  auto now = after.begin();
  std::optional<PlacedCommandWord> oldWord;
  const auto nextOld = [&] {
    for (oldWord.reset(); old != before.end() && !oldWord; ++old) oldWord = moved(*old);
  };
  nextOld();
  while (oldWord || now != after.end()) {
    if (oldWord && now != after.end() && *oldWord == *now) {
      nextOld();
      ++now;
    } else if (!oldWord || (now != after.end() && now->position < oldWord->position)) {
      changed.push_back(int(now++->position));
    } else {
      changed.push_back(int(oldWord->position));
      nextOld();
    }
  }
  return changed;
}

QTextCharFormat MakeFormat(QRgb colour, bool bold = false) {
  QTextCharFormat format;
  format.setForeground(QColor(colour));
  if (bold) format.setFontWeight(QFont::Bold);
  return format;
}

}  // namespace

// The words must be found again before QSyntaxHighlighter colours the
// changed lines, so NoteChange is connected ahead of it: the highlighter
// starts without a document and gets it after that connection.
ProgramHighlighter::ProgramHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(static_cast<QObject*>(document)),
      words_(FindCommandWordsInText(CodeSectionText(document->toRawText()))) {
  connect(document, &QTextDocument::contentsChange, this, &ProgramHighlighter::NoteChange);
  setDocument(document);
  connect(document, &QTextDocument::contentsChange, this, &ProgramHighlighter::RecolourChangedReadings);
}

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

void ProgramHighlighter::NoteChange(int from, int charsRemoved, int charsAdded) {
  unscanned_ = Change{from, charsRemoved, charsAdded};
}

void ProgramHighlighter::FindWordsIfChanged() {
  if (!unscanned_) return;
  const auto [from, removed, added] = *unscanned_;
  std::vector<PlacedCommandWord> words = FindCommandWordsInText(CodeSectionText(document()->toRawText()));
  changedReadings_ = ChangedReadings(words_, words, from, removed, added);
  words_ = std::move(words);
  unscanned_.reset();
  // QSyntaxHighlighter recolours the lines the change touched itself.
  const QTextBlock first = document()->findBlock(from);
  const QTextBlock last = document()->findBlock(from + added);
  const int editedFrom = first.isValid() ? first.position() : 0;
  const int editedTo = last.isValid() ? last.position() + last.length() : INT_MAX;
  std::erase_if(changedReadings_, [=](int position) { return position >= editedFrom && position < editedTo; });
}

void ProgramHighlighter::highlightBlock(const QString& line) {
  FindWordsIfChanged();
  const Kinds kinds = KindsOf(line, currentBlock().position());
  for (std::size_t i = 0; i < kinds.size();) {
    std::size_t end = i + 1;
    while (end < kinds.size() && kinds[end] == kinds[i]) ++end;
    if (kinds[i]) setFormat(int(i), int(end - i), Format(*kinds[i]));
    i = end;
  }
}

// Runs while the document reports the change, after QSyntaxHighlighter
// has recoloured the changed lines: the lines recoloured here join that
// change, so the editor lays them out and repaints them with it.
void ProgramHighlighter::RecolourChangedReadings() {
  FindWordsIfChanged();
  QTextBlock block;
  for (const int position : changedReadings_) {
    if (block.isValid() && position < block.position() + block.length()) continue;
    block = document()->findBlock(position);
    if (block.isValid()) Recolour(block);
  }
  changedReadings_.clear();
}

std::vector<std::optional<ProgramHighlighter::Kind>> ProgramHighlighter::KindsOf(QStringView line, int lineStart) const {
  Kinds kinds(std::size_t(line.size()));
  const qsizetype size = line.size();
  qsizetype i = 0;
  while (i < size) {
    const QChar c = line[i];
    if (c == u'"') {
      qsizetype end = i + 1;
      while (end < size && line[end] != u'"') ++end;
      end = std::min(end + 1, size);
      std::fill(kinds.begin() + i, kinds.begin() + end, Kind::Text);
      i = end;
    } else if (c == u'[' || c == u']') {
      kinds[std::size_t(i++)] = Kind::Bracket;
    } else if (IsBlankOrControl(c)) {
      ++i;
    } else {
      qsizetype end = i + 1;
      while (end < size && !EndsWord(line[end])) ++end;
      ColourWordInside(line, i, end, kinds);
      i = end;
    }
  }
  // A command word shows as one whatever its characters would show
  // otherwise: in `write "a"xforward 10` the run takes the x with the text
  // and reads forward as a command.
  auto word = std::lower_bound(words_.begin(), words_.end(), lineStart,
                               [](const PlacedCommandWord& w, int position) { return w.position < position; });
  for (; word != words_.end() && word->position < lineStart + size; ++word) {
    const qsizetype from = word->position - lineStart;
    std::fill(kinds.begin() + from, kinds.begin() + std::min(from + word->length, size), Kind::Keyword);
  }
  return kinds;
}

// What QSyntaxHighlighter does for a line it recolours, but without the
// edit block of its rehighlightBlock: that would end the change under way
// early, with a textChanged of its own. A line the change did not touch
// holds no text an input method is composing, so no formats of its own
// need to stay.
void ProgramHighlighter::Recolour(const QTextBlock& block) {
  const Kinds kinds = KindsOf(block.text(), block.position());
  QList<QTextLayout::FormatRange> ranges;
  for (std::size_t i = 0; i < kinds.size();) {
    std::size_t end = i + 1;
    while (end < kinds.size() && kinds[end] == kinds[i]) ++end;
    if (kinds[i]) ranges.append({int(i), int(end - i), Format(*kinds[i])});
    i = end;
  }
  block.layout()->setFormats(ranges);
  document()->markContentsDirty(block.position(), block.length());
}

}  // namespace telvaro
