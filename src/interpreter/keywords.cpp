/*
 * Holds the table of commands and turns a written word into its command, in any letter case.
 * FindCommand folds the word unit by unit into a stack buffer and looks it up in an index built
 * from the table on first use. FoldCase applies the same folding, both to the table's spellings
 * and for callers, so the two sides of a comparison cannot drift apart. Folding never changes a
 * word's length, which is what lets the index sort spellings by length.
 */
#include "interpreter/keywords.h"

#include <algorithm>
#include <vector>

namespace telvaro {

using enum Command;
using enum Argument;
using enum WordUse;

// tools/command_table.py reads this table for the help and fuzzing
// generators: one row a line, in this form.
constexpr std::array<CommandRow, kCommandCount> kCommandTable{{
    {kForward, {{"irəli", "вперед", "forward"}}, kReservedStatement, {kNumber}},
    {kBackward, {{"geri", "назад", "backward"}}, kReservedStatement, {kNumber}},
    {kRight, {{"sağa", "направо", "right"}}, kReservedStatement, {kNumber}},
    {kLeft, {{"sola", "налево", "left"}}, kReservedStatement, {kNumber}},
    {kPenUp, {{"qələmiqaldır", "пероподними", "penup"}}, kReservedStatement, {}},
    {kPenDown, {{"qələmiendir", "пероопусти", "pendown"}}, kReservedStatement, {}},
    {kPenWidth, {{"qələmineni", "толщинапера", "penwidth"}}, kReservedStatement, {kNumber}},
    {kPenColor, {{"qələminrəngi", "цветпера", "pencolor"}}, kReservedStatement, {kNumber}},
    {kClean, {{"sil", "очистить", "clean"}}, kReservedStatement, {}},
    {kHome, {{"ilkinvəziyyət", "домой", "home"}}, kReservedStatement, {}},
    {kGo, {{"get", "иди", "go"}}, kReservedStatement, {kFirstCoordinate, kNumber}},
    {kWrite, {{"yaz", "пиши", "write"}}, kReservedStatement, {kText}},
    {kRepeat, {{"təkrarla", "повтори", "repeat"}}, kReservedStatement, {kNumber, kBlock}},
    {kHideTurtle, {{"bağanıgizlə", "скрытьчерепашку", "hideturtle"}}, kReservedStatement, {}},
    {kShowTurtle, {{"bağanıgöstər", "показатьчерепашку", "showturtle"}}, kReservedStatement, {}},
    {kVariable, {{"dəyişən", "переменная", "variable"}}, kReservedStatement, {kName}},
    {kTextSize, {{"yazınınölçüsü", "размертекста", "textsize"}}, kStatement, {kNumber}},
    {kIf, {{"əgər", "если", "if"}}, kStatement, {kCondition, kBlock, kElseBlock}},
    {kMusic, {{"musiqi", "музыка", "music"}}, kStatement, {kMelodyName, kNumber}},
    {kElse, {{"əkshalda", "иначе", "else"}}, kAfterIfBlock, {}},
    {kMusicStop, {{"musiqidur", "музыкаостанови", "musicstop"}}, kStatement, {}},
    {kWait, {{"gözlə", "жди", "wait"}}, kStatement, {kNumber}},
}};

namespace {

// Checked while compiling, because RowOf finds a row by position alone: kForward (1) must be row 0
// and kWait (22) row 21. A row out of place would give a command another one's spellings and
// arguments.
constexpr bool RowsInCommandOrder() {
  for (std::size_t row = 0; row < kCommandCount; ++row)
    if (kCommandTable[row].command != static_cast<Command>(row + 1)) return false;
  return true;
}
static_assert(RowsInCommandOrder(), "row n - 1 of the command table describes command n");

}  // namespace

// Not for kNotACommand, which has no row.
QString CommandSpelling(Command command, Language language) { return RowOf(command).spellings.In(language); }

namespace {

// One UTF-16 unit of a word with its letter case removed. ASCII, which most
// program text is, folds without a call into Qt's tables.
char16_t FoldedUnit(char16_t code) {
  if (code < 0x80) return code >= u'A' && code <= u'Z' ? char16_t(code + (u'a' - u'A')) : code;
  if (code == 0x0130 || code == 0x0131) return u'i';  // İ and ı
  return char16_t(QChar::toCaseFolded(char32_t(code)));
}

// Bounds both the buffer in FindCommand and the index's buckets. A table spelling longer than this
// would be filed past the end of byLength_, so raise it before adding one.
constexpr qsizetype kLongestWord = 32;

// The folded spellings by their length, so that a word is compared only
// with the few spellings as long as it is.
class SpellingIndex {
 public:
  SpellingIndex() {
    for (const CommandRow& row : kCommandTable) {
      for (const char* spelling : row.spellings) {
        const QString folded = FoldCase(QString::fromUtf8(spelling));
        byLength_[std::size_t(folded.size())].push_back({folded, row.command});
      }
    }
  }
  // The caller must pass a word already folded and of at most kLongestWord units, since its length
  // picks the bucket unchecked.
  Command Find(QStringView folded) const {
    // Comparing without an end for the entry is sound because everything in a bucket has the
    // word's length. If two rows shared a spelling, the earlier row would win.
    for (const Entry& entry : byLength_[std::size_t(folded.size())])
      if (std::equal(folded.begin(), folded.end(), entry.folded.cbegin())) return entry.command;
    return kNotACommand;
  }

 private:
  struct Entry {
    QString folded;
    Command command;
  };
  std::array<std::vector<Entry>, kLongestWord + 1> byLength_;
};

}  // namespace

QString FoldCase(QStringView word) {
  QString out(word.size(), Qt::Uninitialized);
  QChar* folded = out.data();
  for (QChar c : word) *folded++ = QChar(FoldedUnit(c.unicode()));
  return out;
}

Command FindCommand(QStringView word) {
  static const SpellingIndex index;
  // Must come before the copy, as a word of 33 units would overrun the buffer.
  if (word.isEmpty() || word.size() > kLongestWord) return kNotACommand;
  char16_t folded[kLongestWord];
  for (qsizetype i = 0; i < word.size(); ++i) folded[i] = FoldedUnit(word[i].unicode());
  return index.Find(QStringView(folded, word.size()));
}

}  // namespace telvaro
