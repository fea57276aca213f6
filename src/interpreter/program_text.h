#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace telvaro {

// A blank or a control character (code 32 or below): what lines, statements
// and arguments are trimmed of.
inline bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }

// The program text built from the code lines: lines without a double quote
// are normalised, each line is preceded by one blank, CR LF pairs become
// blanks and every "[" gets a blank in front of it.
QString BuildProgramText(const QStringList& codeLines);
// Removes blanks before ")+-*/^" and after "()+-*/^", except around a first
// character of the line.
QString NormalizeLine(const QString& line);

}  // namespace telvaro
