#include "interpreter/program_text.h"

#include <algorithm>

namespace telvaro {

namespace {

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
