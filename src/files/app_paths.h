#pragma once

#include <QString>

namespace telvaro {

// Where the application finds what it ships. In a build tree the folders lie
// beside the executable (build/bin/Data); once installed, the executable is
// in PREFIX/bin and they are in PREFIX/share/telvaro.
//
// The folder `name` (for example "Data") that belongs to the executable in
// `executableDir`: beside it when it exists there, else in ../share/telvaro;
// the first of the two when neither exists.
QString ShippedFolder(const QString& executableDir, const QString& name);
// ShippedFolder for this process.
QString ShippedFolder(const QString& name);
// Where an installed Telvaro keeps the folder `name`: PREFIX/share/telvaro,
// beside the executable's PREFIX/bin, whether it exists or not. Melodies are
// read from several folders at once, so the installed examples must not give
// way to a Music folder beside the executable as ShippedFolder would.
QString InstalledFolder(const QString& executableDir, const QString& name);

// True for an installed Telvaro: PREFIX/share/telvaro lies beside the
// executable's PREFIX/bin. An installed copy writes nothing beside its
// executable, even where it could (run as root, /usr/bin is writable), as
// nothing there would be removed with the package.
bool IsInstalled(const QString& executableDir);

}  // namespace telvaro
