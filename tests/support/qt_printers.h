/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they stand in the
 * global namespace beside Qt's types and must be included where values are compared.
 */
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure output for Qt values in GoogleTest messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (const QString& s : l) *os << " \"" << s.toStdString() << '"';
  *os << " }";
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
