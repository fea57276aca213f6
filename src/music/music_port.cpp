#include "music/music_port.h"

#include <QDir>

namespace telvaro {

QString ResolveMelodyPath(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty()) return {};
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return {};
  if (name == QLatin1String(".") || name == QLatin1String("..")) return {};
  if (name.contains(QChar(0))) return {};
  return QDir(folder).filePath(name);
}

}  // namespace telvaro
