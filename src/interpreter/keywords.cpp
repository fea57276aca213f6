#include "interpreter/keywords.h"

#include <QHash>

namespace telvaro {

const std::array<Translated, kCommandCount>& CommandTable() {
  static const std::array<Translated, kCommandCount> table{{
      {{"irəli", "вперед", "forward"}},
      {{"geri", "назад", "backward"}},
      {{"sağa", "направо", "right"}},
      {{"sola", "налево", "left"}},
      {{"qələmiqaldır", "пероподними", "penup"}},
      {{"qələmiendir", "пероопусти", "pendown"}},
      {{"qələmineni", "толщинапера", "penwidth"}},
      {{"qələminrəngi", "цветпера", "pencolor"}},
      {{"sil", "очистить", "clean"}},
      {{"ilkinvəziyyət", "домой", "home"}},
      {{"get", "иди", "go"}},
      {{"yaz", "пиши", "write"}},
      {{"təkrarla", "повтори", "repeat"}},
      {{"bağanıgizlə", "скрытьчерепашку", "hideturtle"}},
      {{"bağanıgöstər", "показатьчерепашку", "showturtle"}},
      {{"dəyişən", "переменная", "variable"}},
      {{"yazınınölçüsü", "размертекста", "textsize"}},
      {{"əgər", "если", "if"}},
      {{"musiqi", "музыка", "music"}},
      {{"əkshalda", "иначе", "else"}},
      {{"musiqidur", "музыкаостанови", "musicstop"}},
      {{"gözlə", "жди", "wait"}},
  }};
  return table;
}

QString CommandSpelling(Command command, Language language) {
  return CommandTable()[static_cast<std::size_t>(command) - 1].In(language);
}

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
    const auto& table = CommandTable();
    for (std::size_t slot = 0; slot < kCommandCount; ++slot) {
      for (const char* spelling : table[slot])
        commands.insert(FoldCase(QString::fromUtf8(spelling)), static_cast<Command>(slot + 1));
    }
    return commands;
  }();
  if (word.isEmpty() || word.size() > 32) return Command::kNotACommand;
  return index.value(FoldCase(word), Command::kNotACommand);
}

}  // namespace telvaro
