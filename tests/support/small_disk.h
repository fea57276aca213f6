#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include "files/checked_file.h"

namespace telvaro::testing {

// Writes to `path` until its file system has no byte left.
inline void FillUp(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  const QByteArray block(512, 'f');
  while (::write(fd, block.constData(), size_t(block.size())) > 0) {
  }
  ::close(fd);
}

// A 64 KiB file system of its own (a tmpfs, where the test may mount one, as
// root in CI) that Fill() fills up to the last byte. Where nothing can be
// mounted, Fill() makes every write fail with ENOSPC through the writer's
// test switch instead, so the same test still checks what callers do with
// the failure.
class SmallDisk {
 public:
  SmallDisk() {
    const std::string path = QFile::encodeName(dir_.path()).toStdString();
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    SimulateWriteFailureForTesting(0);
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Real() const { return mounted_; }
  QString Folder() const { return dir_.path(); }
  QString Path(const QString& name) const { return dir_.filePath(name); }

  void Fill() {
    if (!mounted_) {
      SimulateWriteFailureForTesting(ENOSPC);
      return;
    }
    FillUp(Path(QStringLiteral(".filler")));
  }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
};

// A folder in which no new file can be made while a file already in it stays
// writable. As root (whom permissions do not stop) the folder is a read-only
// mount and the file a writable bind mount of itself; otherwise the folder's
// write permission is taken away. A Full folder's file system has no byte
// left (where it cannot be filled, writes fail with ENOSPC through the
// writer's test switch).
class ReadOnlyFolder {
 public:
  enum class Room { Some, Full };

  ReadOnlyFolder(const QString& fileName, const QByteArray& bytes, Room room = Room::Some) {
    file_ = dir_.filePath(fileName);
    const QByteArray folder = QFile::encodeName(dir_.path());
    const QByteArray file = QFile::encodeName(file_);
    if (::geteuid() == 0) {
      if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=1m") != 0) return;
      mounts_ = 1;
      if (!WriteRaw(bytes)) return;
      if (room == Room::Full) FillUp(dir_.filePath(QStringLiteral(".filler")));
      if (::mount(file.constData(), file.constData(), nullptr, MS_BIND, nullptr) != 0) return;
      mounts_ = 2;
      ready_ = ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    } else {
      ready_ = WriteRaw(bytes) && ::chmod(folder.constData(), 0555) == 0;
      if (room == Room::Full) SimulateWriteFailureForTesting(ENOSPC);
    }
  }
  ~ReadOnlyFolder() {
    SimulateWriteFailureForTesting(0);
    const QByteArray folder = QFile::encodeName(dir_.path());
    if (mounts_ == 2) ::umount2(QFile::encodeName(file_).constData(), MNT_DETACH);
    if (mounts_ >= 1) ::umount2(folder.constData(), MNT_DETACH);
    ::chmod(folder.constData(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool Ready() const { return ready_; }
  QString File() const { return file_; }
  QString Path(const QString& name) const { return dir_.filePath(name); }

 private:
  bool WriteRaw(const QByteArray& bytes) {
    QFile out(file_);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
  }

  QTemporaryDir dir_;
  QString file_;
  int mounts_ = 0;
  bool ready_ = false;
};

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace telvaro::testing
