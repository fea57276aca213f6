/*
 * Builds folder paths from the executable's directory as text, touching the disk only to test
 * whether a directory exists.
 */
#include "files/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace telvaro {

namespace {

QString InstalledShare(const QString& executableDir) {
  // The ".." is folded textually, so /usr/bin gives /usr/share/telvaro without resolving links.
  return QDir::cleanPath(QDir(executableDir).filePath(QStringLiteral("../share/telvaro")));
}

}  // namespace

QString ShippedFolder(const QString& executableDir, const QString& name) {
  const QDir dir(executableDir);
  const QString beside = QDir::cleanPath(dir.filePath(name));
  // A plain file of this name fails isDir, so it cannot hide the installed folder.
  if (QFileInfo(beside).isDir()) return beside;
  const QString installed = InstalledFolder(executableDir, name);
  if (QFileInfo(installed).isDir()) return installed;
  return beside;
}

QString InstalledFolder(const QString& executableDir, const QString& name) {
  return InstalledShare(executableDir) + QLatin1Char('/') + name;
}

bool IsInstalled(const QString& executableDir) { return QFileInfo(InstalledShare(executableDir)).isDir(); }

// Call only once the QCoreApplication exists; applicationDirPath depends on it.
QString ShippedFolder(const QString& name) { return ShippedFolder(QCoreApplication::applicationDirPath(), name); }

}  // namespace telvaro
