/*
 * Exercises the checked file writer and reader on real files, pipes, folders and full disks. A
 * write must end with either the whole new content or the untouched old content plus a reason, and
 * the tests confirm this by reading the file back afterwards. Where the folder is read-only the
 * writer has to change the file in place, and the fixture then also looks for backup copies left
 * behind. The reader is held to regular files within a size limit.
 */
#include "files/checked_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include "support/small_disk.h"

namespace telvaro::testing {
namespace {

const QString kNoSpace = QStringLiteral("No space left on device");

TEST(CheckedFile, WritesAndReplacesAWholeFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.bin"));
  QString error;
  ASSERT_TRUE(WriteFileChecked(path, QByteArray("first version"), &error)) << error.toStdString();
  ASSERT_TRUE(WriteFileChecked(path, QByteArray("second"), &error)) << error.toStdString();
  EXPECT_EQ(FileBytes(path), QByteArray("second"));
  // Hidden files are listed too, so a temporary file left by either write would show up here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.bin")});
}

// The failure that went unnoticed: a write small enough to sit in a buffer
// until the end, on a disk with no room left.
TEST(CheckedFile, AFullDiskKeepsTheOldFileAndSaysWhy) {
  SmallDisk disk;
  const QString path = disk.Path(QStringLiteral("program.tlv"));
  ASSERT_TRUE(WriteFileChecked(path, QByteArray("old bytes"), nullptr));
  disk.Fill();
  // The sizes run from a write that a buffer can hold until the end to one far larger, so the
  // error may arise at different steps of the write.
  for (const qsizetype size : {qsizetype(10), qsizetype(5000), qsizetype(200000)}) {
    QString error;
    EXPECT_FALSE(WriteFileChecked(path, QByteArray(size, 'n'), &error)) << size;
    EXPECT_EQ(error, kNoSpace) << size;
    EXPECT_EQ(FileBytes(path), QByteArray("old bytes")) << size;
  }
  QString error;
  // With no old file to keep, a failed write must not leave an empty or partial one behind.
  EXPECT_FALSE(WriteFileChecked(disk.Path(QStringLiteral("new.tlv")), QByteArray("x"), &error));
  EXPECT_FALSE(QFileInfo::exists(disk.Path(QStringLiteral("new.tlv"))));
}

TEST(CheckedFile, RewritesInPlaceWhereTheFolderIsReadOnly) {
  ReadOnlyFolder folder(QStringLiteral("song.tlm"), QByteArray("60r4"));
  if (!folder.Ready()) GTEST_SKIP() << "no read-only folder can be made here";
  QString error;
  ASSERT_TRUE(WriteFileChecked(folder.File(), QByteArray("62r4"), &error)) << error.toStdString();
  EXPECT_EQ(FileBytes(folder.File()), QByteArray("62r4"));
  // A new file cannot be made there at all, and that is reported.
  EXPECT_FALSE(WriteFileChecked(folder.Path(QStringLiteral("new.tlm")), QByteArray("64r4"), &error));
  EXPECT_FALSE(error.isEmpty());
}

// The old bytes wait in the user's data folder while a file is rewritten in
// place; the tests give that folder a place of their own.
class InPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome_.path()));
  }
  // Runs before dataHome_ is destroyed, so the variable no longer names that folder when it is
  // deleted.
  void TearDown() override { qputenv("XDG_DATA_HOME", oldDataHome_); }

  static QStringList LeftCopies() { return QDir(InPlaceCopyFolder()).entryList(QDir::Files | QDir::Hidden); }

 private:
  QTemporaryDir dataHome_;
  QByteArray oldDataHome_;
};

TEST_F(InPlaceTest, ARewriteInPlaceEndsWithExactlyTheNewBytesAndLeavesNoCopy) {
  const QByteArray old(3000, 'o');
  // Shorter, equal, longer and empty texts against 3000 old bytes. After "short" a file that was
  // not cut to length would still end in 2995 old bytes.
  for (const QByteArray& bytes : {QByteArray("short"), QByteArray(3000, 's'), QByteArray(9000, 'l'), QByteArray()}) {
    // A new folder for each size, so every pass starts again from the 3000 old bytes.
    ReadOnlyFolder folder(QStringLiteral("song.tlm"), old);
    if (!folder.Ready()) GTEST_SKIP() << "no read-only folder can be made here";
    QString error;
    ASSERT_TRUE(WriteFileChecked(folder.File(), bytes, &error)) << bytes.size() << error.toStdString();
    EXPECT_EQ(FileBytes(folder.File()), bytes) << bytes.size();
    EXPECT_EQ(LeftCopies(), QStringList()) << bytes.size();
  }
}

// The fault: the file was cut before the new bytes were written, so a full
// disk reported the failure over a file already shortened.
TEST_F(InPlaceTest, AFullDiskKeepsTheOldFileWholeWhereItIsRewrittenInPlace) {
  const QByteArray old(3000, 'o');
  ReadOnlyFolder folder(QStringLiteral("song.tlm"), old, ReadOnlyFolder::Room::Full);
  if (!folder.Ready()) GTEST_SKIP() << "no read-only folder can be made here";
  // Both sizes exceed the 3000 old bytes, so the rewrite must ask the full disk for more room; a
  // shorter text might fit in the space the file already holds.
  for (const qsizetype size : {qsizetype(5000), qsizetype(200000)}) {
    QString error;
    EXPECT_FALSE(WriteFileChecked(folder.File(), QByteArray(size, 'n'), &error)) << size;
    EXPECT_EQ(error, kNoSpace) << size;
    // The next size writes to the same file, so it too relies on the old bytes having survived.
    EXPECT_EQ(FileBytes(folder.File()), old) << size;
    EXPECT_EQ(LeftCopies(), QStringList()) << size;
  }
}

TEST(CheckedFile, RefusesToWriteOverWhatIsNoRegularFile) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString folder = dir.filePath(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkdir(folder));
  QStringList targets{fifo, folder};
  // A device node of our own: /dev/null itself would be replaced if the check failed.
  const QString device = dir.filePath(QStringLiteral("null"));
  // Making a device node normally needs root; without that right the loop covers just the pipe and
  // the folder.
  if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.append(device);
  for (const QString& target : targets) {
    QString error;
    EXPECT_FALSE(WriteFileChecked(target, QByteArray("data"), &error)) << target.toStdString();
    EXPECT_EQ(error, QStringLiteral("not a regular file"));
    // Turns true if the writer put a regular file in the target's place.
    EXPECT_FALSE(QFileInfo(target).isFile()) << target.toStdString();
  }
}

TEST(CheckedFile, ReadsOnlyRegularFilesOfBoundedSize) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  struct Case {
    QString path;
    QString reason;
  };
  // Reading /dev/zero would never end, and opening a pipe that has no writer would block, so the
  // kind of file has to be found out without waiting for data.
  const Case cases[] = {
      {QStringLiteral("/dev/zero"), QStringLiteral("not a regular file")},
      {fifo, QStringLiteral("not a regular file")},
      {dir.path(), QStringLiteral("not a regular file")},
      {dir.filePath(QStringLiteral("missing.tlv")), QStringLiteral("No such file or directory")},
  };
  for (const Case& c : cases) {
    QString error;
    EXPECT_FALSE(ReadRegularFile(c.path, &error)) << c.path.toStdString();
    EXPECT_EQ(error, c.reason) << c.path.toStdString();
  }

  const QString path = dir.filePath(QStringLiteral("p.tlv"));
  ASSERT_TRUE(WriteFileChecked(path, QByteArray(2048, 'a'), nullptr));
  QString error;
  EXPECT_EQ(ReadRegularFile(path, &error), QByteArray(2048, 'a'));
  // One byte over the limit, 2048 against 2047, is refused, and the reason names the limit rather
  // than the file's size.
  EXPECT_FALSE(ReadRegularFile(path, &error, 2047));
  EXPECT_EQ(error, QStringLiteral("larger than 2047 bytes"));
}

}  // namespace
}  // namespace telvaro::testing
