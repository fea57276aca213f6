#include "interpreter/keywords.h"

#include <QHash>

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

constexpr bool RowsInCommandOrder() {
  for (std::size_t row = 0; row < kCommandCount; ++row)
    if (kCommandTable[row].command != static_cast<Command>(row + 1)) return false;
  return true;
}
static_assert(RowsInCommandOrder(), "row n - 1 of the command table describes command n");

}  // namespace

QString CommandSpelling(Command command, Language language) { return RowOf(command).spellings.In(language); }

QString FoldCase(QStringView word) {
  QString out(word.size(), Qt::Uninitialized);
  QChar* folded = out.data();
  for (QChar c : word) {
    char32_t code = c.unicode();
    if (code == 0x0130 || code == 0x0131) code = u'i';  // İ and ı
    else code = QChar::toCaseFolded(code);
    *folded++ = QChar(char16_t(code));
  }
  return out;
}

Command FindCommand(QStringView word) {
  static const QHash<QString, Command> index = [] {
    QHash<QString, Command> commands;
    for (const CommandRow& row : kCommandTable) {
      for (const char* spelling : row.spellings) commands.insert(FoldCase(QString::fromUtf8(spelling)), row.command);
    }
    return commands;
  }();
  if (word.isEmpty() || word.size() > 32) return kNotACommand;
  return index.value(FoldCase(word), kNotACommand);
}

}  // namespace telvaro
