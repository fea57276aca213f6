#include "files/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace telvaro {

QString ShippedFolder(const QString& executableDir, const QString& name) {
  const QDir dir(executableDir);
  const QString beside = QDir::cleanPath(dir.filePath(name));
  if (QFileInfo(beside).isDir()) return beside;
  const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral("../share/telvaro/") + name));
  if (QFileInfo(installed).isDir()) return installed;
  return beside;
}

QString ShippedFolder(const QString& name) { return ShippedFolder(QCoreApplication::applicationDirPath(), name); }

}  // namespace telvaro
