#include "files/checked_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaro {
namespace {

std::atomic<int> simulatedWriteErrno{0};

QString NotRegularReason() { return QStringLiteral("not a regular file"); }
QString LinkReason() { return QStringLiteral("a symbolic link, not a file of its own"); }

QString TooLargeReason(qint64 maxBytes) {
  constexpr qint64 kMegabyte = 1024 * 1024;
  if (maxBytes % kMegabyte == 0) return QStringLiteral("larger than %1 MB").arg(maxBytes / kMegabyte);
  return QStringLiteral("larger than %1 bytes").arg(maxBytes);
}

bool Fail(QString* error, const QString& reason) {
  if (error) *error = reason;
  return false;
}

// The device is unbuffered, so a short count or -1 is the disk's answer,
// not a buffer's promise.
bool WriteAll(QFileDevice& file, const QByteArray& bytes, QString* error) {
  if (const int simulated = simulatedWriteErrno.load()) return Fail(error, qt_error_string(simulated));
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
    if (n <= 0) return Fail(error, file.errorString());
    done += n;
  }
  return true;
}

bool PutAll(int fd, const QByteArray& bytes, QString* error) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(error, qt_error_string(n < 0 ? errno : ENOSPC));
    done += n;
  }
  return true;
}

bool Sync(int fd, QString* error) {
  return ::fsync(fd) == 0 || errno == EINVAL || Fail(error, qt_error_string(errno));
}

bool CutTo(int fd, off_t size, QString* error) {
  return ::ftruncate(fd, size) == 0 || Fail(error, qt_error_string(errno));
}

QString InPlaceCopyPath(const QString& path) {
  const QByteArray key = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1).toHex();
  return InPlaceCopyFolder() + QLatin1Char('/') + QFileInfo(path).fileName() + QLatin1Char('-') +
         QString::fromLatin1(key.left(16));
}

// Rewriting in place is the one write that cannot be undone by renaming, so
// it goes in an order that leaves whole bytes behind at every step: the old
// bytes are first copied to the user's data folder, the room for the new
// length is claimed before any old byte is touched (a full disk stops here),
// and the file is cut to the new length only after the new bytes are on
// disk. A failed overwrite puts the old bytes back; a kill during it leaves
// them whole in the copy.
bool WriteInPlace(const QString& path, const QByteArray& bytes, QString* error) {
  if (const int simulated = simulatedWriteErrno.load()) return Fail(error, qt_error_string(simulated));
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Fail(error, qt_error_string(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0) return Fail(error, qt_error_string(errno));
  if (!S_ISREG(info.st_mode)) return Fail(error, NotRegularReason());
  const std::optional<QByteArray> old = ReadRegularFile(path, error);
  if (!old) return false;

  const QString copy = InPlaceCopyPath(path);
  QSaveFile copyFile(copy);
  if (!QDir().mkpath(InPlaceCopyFolder()) || !copyFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return Fail(error, copyFile.errorString());
  if (!WriteAll(copyFile, *old, error)) return false;
  if (!copyFile.commit()) return Fail(error, copyFile.errorString());

  const off_t oldSize = off_t(old->size());
  const off_t newSize = off_t(bytes.size());
  if (newSize > oldSize) {
    if (const int failure = ::posix_fallocate(fd, oldSize, newSize - oldSize)) {
      // Only the claimed room is given back; no old byte was touched.
      if (CutTo(fd, oldSize, nullptr)) QFile::remove(copy);
      return Fail(error, qt_error_string(failure));
    }
  }
  if (PutAll(fd, bytes, error) && Sync(fd, error) && (newSize >= oldSize || CutTo(fd, newSize, error)) &&
      Sync(fd, error)) {
    QFile::remove(copy);
    return true;
  }
  // A file system that needs new blocks even to overwrite may refuse this
  // too; the copy then stays with the old bytes.
  if (PutAll(fd, *old, nullptr) && CutTo(fd, oldSize, nullptr) && Sync(fd, nullptr)) QFile::remove(copy);
  return false;
}

}  // namespace

bool WriteFileChecked(const QString& path, const QByteArray& bytes, QString* error, Links links) {
  if (path.isEmpty()) return Fail(error, qt_error_string(ENOENT));
  const QByteArray native = QFile::encodeName(path);
  struct stat existing;
  if (links == Links::Refuse && ::lstat(native.constData(), &existing) == 0 && S_ISLNK(existing.st_mode))
    return Fail(error, LinkReason());
  const bool exists = ::stat(native.constData(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return Fail(error, NotRegularReason());

  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    if (!WriteAll(file, bytes, error)) {
      file.cancelWriting();
      return false;
    }
    return file.commit() || Fail(error, file.errorString());
  }
  // No temporary file could be made beside the target; a file that may still
  // be written is rewritten where it stands.
  if (exists && ::access(native.constData(), W_OK) == 0) return WriteInPlace(path, bytes, error);
  return Fail(error, file.errorString());
}

std::optional<QByteArray> ReadRegularFile(const QString& path, QString* error, qint64 maxBytes, Links links) {
  const QByteArray native = QFile::encodeName(path);
  // Non-blocking, so that opening a pipe returns at once and is refused below.
  const int fd = ::open(native.constData(),
                        O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0));
  if (fd < 0) {
    Fail(error, errno == ELOOP && links == Links::Refuse ? LinkReason() : qt_error_string(errno));
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    Fail(error, qt_error_string(errno));
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    Fail(error, NotRegularReason());
    return std::nullopt;
  }
  if (info.st_size > maxBytes) {
    Fail(error, TooLargeReason(maxBytes));
    return std::nullopt;
  }
  QByteArray bytes;
  bytes.reserve(qsizetype(info.st_size));
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(error, qt_error_string(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (bytes.size() + n > maxBytes) {
      Fail(error, TooLargeReason(maxBytes));
      return std::nullopt;
    }
    bytes.append(chunk, n);
  }
  return bytes;
}

QString InPlaceCopyFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/telvaro/in-place");
}

void SimulateWriteFailureForTesting(int errnoValue) { simulatedWriteErrno.store(errnoValue); }

}  // namespace telvaro
