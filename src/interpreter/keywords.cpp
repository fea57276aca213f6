#include "interpreter/keywords.h"

#include <QHash>

namespace telvaro {

const std::array<Trilingual, kCommandCount>& CommandTable() {
  static const std::array<Trilingual, kCommandCount> table{{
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
  return CommandTable()[static_cast<std::size_t>(command - 1)].In(language);
}

QString FoldCase(QStringView word) {
  QString out(word.size(), Qt::Uninitialized);
  QChar* d = out.data();
  for (QChar c : word) {
    char32_t u = c.unicode();
    if (u == 0x0130 || u == 0x0131) u = u'i';  // İ and ı
    else u = QChar::toCaseFolded(u);
    *d++ = QChar(char16_t(u));
  }
  return out;
}

int FindCommand(QStringView word) {
  static const QHash<QString, int> index = [] {
    QHash<QString, int> h;
    const auto& table = CommandTable();
    for (int n = 1; n <= kCommandCount; ++n) {
      for (const char* spelling : table[static_cast<std::size_t>(n - 1)].texts)
        h.insert(FoldCase(QString::fromUtf8(spelling)), n);
    }
    return h;
  }();
  if (word.isEmpty() || word.size() > 32) return kNotACommand;
  return index.value(FoldCase(word), kNotACommand);
}

}  // namespace telvaro
