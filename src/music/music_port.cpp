/*
 * Turns a bare file name into a melody path, checking the name before it is joined to a folder and
 * probing the folders in search order.
 */
#include "music/music_port.h"

#include <algorithm>

namespace telvaro {
namespace {

bool LeavesFolder(const QString& name) {
  const auto isSeparatorOrNul = [](QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull();
  };
  return std::any_of(name.begin(), name.end(), isSeparatorOrNul);
}

bool OnlyDotsAndBlanks(const QString& name) {
  return std::all_of(name.begin(), name.end(), [](QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(' ');
  });
}

}  // namespace

QString ResolveMelodyPath(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty()) return {};
  if (LeavesFolder(name) || OnlyDotsAndBlanks(name)) return {};
  // A folder that already ends in a slash gets no second one: "/m/" and "/m" with "a" both give
  // "/m/a".
  const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
  return folder + separator + name;
}

QString FindMelodyPath(const MusicFolders& folders, const QString& name) {
  for (const QString& folder : folders.SearchOrder()) {
    const QString path = ResolveMelodyPath(folder, name);
    // A refused name is refused for every folder, so the search ends at the first.
    if (path.isEmpty()) return {};
    if (MelodyFileExists(path)) return path;
  }
  return ResolveMelodyPath(folders.writable, name);
}

}  // namespace telvaro
