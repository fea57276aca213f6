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

}  // namespace telvaro
