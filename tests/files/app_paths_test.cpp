/*
 * Builds throwaway folder trees and asks two lookups, given the executable's folder, where shipped
 * data lies and whether the program is installed. The answers depend on what exists on disk, so
 * each test makes its tree first.
 */
#include "files/app_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace telvaro {
namespace {

TEST(AppPaths, ShippedFolderBesideTheExecutableElseInstalledElseBeside) {
  QTemporaryDir root;
  const QDir dir(root.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral("build/bin/Data")));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/bin")));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/share/telvaro/Data")));
  EXPECT_EQ(ShippedFolder(dir.filePath(QStringLiteral("build/bin")), QStringLiteral("Data")),
            dir.filePath(QStringLiteral("build/bin/Data")));
  // No Data lies in usr/bin, so the lookup goes on to share/telvaro next to it.
  EXPECT_EQ(ShippedFolder(dir.filePath(QStringLiteral("usr/bin")), QStringLiteral("Data")),
            dir.filePath(QStringLiteral("usr/share/telvaro/Data")));
  // Music is in neither place; the path beside the executable comes back although nothing exists
  // there.
  EXPECT_EQ(ShippedFolder(dir.filePath(QStringLiteral("usr/bin")), QStringLiteral("Music")),
            dir.filePath(QStringLiteral("usr/bin/Music")));
}

TEST(AppPaths, InstalledWhereTheSharedFolderLiesBesideTheExecutablesFolder) {
  QTemporaryDir root;
  const QDir dir(root.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/bin")));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/share/telvaro")));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("build/bin/Data")));
  // A share folder without telvaro in it must not count as installed.
  ASSERT_TRUE(dir.mkpath(QStringLiteral("build/share/applications")));
  EXPECT_TRUE(IsInstalled(dir.filePath(QStringLiteral("usr/bin"))));
  EXPECT_FALSE(IsInstalled(dir.filePath(QStringLiteral("build/bin"))));
  EXPECT_FALSE(IsInstalled(dir.filePath(QStringLiteral("missing/bin"))));
}

}  // namespace
}  // namespace telvaro
