#include <QHash>

#include "interpreter/interpreter.h"
#include "interpreter/keywords.h"

namespace telvaro {

const std::array<Spelling, kCommandCount>& CommandTable() {
  static const std::array<Spelling, kCommandCount> table{{
      {"forward", "irəli", "вперед"},
      {"backward", "geri", "назад"},
      {"right", "sağa", "направо"},
      {"left", "sola", "налево"},
      {"penup", "qələmiqaldır", "пероподними"},
      {"pendown", "qələmiendir", "пероопусти"},
      {"penwidth", "qələmineni", "толщинапера"},
      {"pencolor", "qələminrəngi", "цветпера"},
      {"clean", "sil", "очистить"},
      {"home", "ilkinvəziyyət", "домой"},
      {"go", "get", "иди"},
      {"write", "yaz", "пиши"},
      {"repeat", "təkrarla", "повтори"},
      {"hideturtle", "bağanıgizlə", "скрытьчерепашку"},
      {"showturtle", "bağanıgöstər", "показатьчерепашку"},
      {"variable", "dəyişən", "переменная"},
      {"textsize", "yazınınölçüsü", "размертекста"},
      {"if", "əgər", "если"},
      {"music", "musiqi", "музыка"},
      {"else", "əkshalda", "иначе"},
      {"musicstop", "musiqidur", "музыкаостанови"},
      {"wait", "gözlə", "жди"},
  }};
  return table;
}

QString CommandSpelling(Command command, int language) {
  const Spelling& s = CommandTable()[static_cast<std::size_t>(command - 1)];
  switch (language) {
    case 0: return QString::fromUtf8(s.azerbaijani);
    case 1: return QString::fromUtf8(s.russian);
    case 2: return QString::fromUtf8(s.english);
    default: return {};
  }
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
      const Spelling& s = table[static_cast<std::size_t>(n - 1)];
      for (const char* w : {s.english, s.azerbaijani, s.russian}) h.insert(FoldCase(QString::fromUtf8(w)), n);
    }
    return h;
  }();
  if (word.isEmpty() || word.size() > 32) return kNotACommand;
  return index.value(FoldCase(word), kNotACommand);
}

namespace {

bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }

// Deletes every run of blanks that stands directly before one of `ops`.
QString DropBlanksBefore(const QString& line, QStringView ops) {
  QString out;
  out.reserve(line.size());
  qsizetype pendingBlanks = 0;
  for (QChar c : line) {
    if (c == u' ') {
      ++pendingBlanks;
      continue;
    }
    if (!ops.contains(c)) out.append(QString(pendingBlanks, u' '));
    pendingBlanks = 0;
    out.append(c);
  }
  out.append(QString(pendingBlanks, u' '));
  return out;
}

// Deletes every run of blanks that follows one of `ops`, except after a
// first character of the line.
QString DropBlanksAfter(const QString& line, QStringView ops) {
  QString out;
  out.reserve(line.size());
  bool skipping = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (skipping && c == u' ') continue;
    skipping = i > 0 && ops.contains(c);
    out.append(c);
  }
  return out;
}

}  // namespace

QString NormalizeLine(const QString& line) {
  if (std::all_of(line.begin(), line.end(), IsBlankOrControl)) return {};
  return DropBlanksAfter(DropBlanksBefore(line, u")+-*/^"), u"()+-*/^");
}

QString BuildProgramText(const QStringList& codeLines) {
  QString text;
  for (const QString& line : codeLines) {
    text.append(u' ');
    text.append(line.contains(u'"') ? line : NormalizeLine(line));
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QStringLiteral("["), QStringLiteral(" ["));
  return text;
}

}  // namespace telvaro
