#include "files/checked_file.h"

#include <QFile>
#include <QSaveFile>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaro {
namespace {

std::atomic<int> simulatedWriteErrno{0};

QString NotRegularReason() { return QStringLiteral("not a regular file"); }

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

bool WriteInPlace(const QString& path, const QByteArray& bytes, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return Fail(error, file.errorString());
  if (!WriteAll(file, bytes, error)) return false;
  if (::fsync(file.handle()) != 0 && errno != EINVAL) return Fail(error, qt_error_string(errno));
  file.close();
  if (file.error() != QFileDevice::NoError) return Fail(error, file.errorString());
  return true;
}

}  // namespace

bool WriteFileChecked(const QString& path, const QByteArray& bytes, QString* error) {
  if (path.isEmpty()) return Fail(error, qt_error_string(ENOENT));
  const QByteArray native = QFile::encodeName(path);
  struct stat existing;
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

std::optional<QByteArray> ReadRegularFile(const QString& path, QString* error, qint64 maxBytes) {
  const QByteArray native = QFile::encodeName(path);
  // Non-blocking, so that opening a pipe returns at once and is refused below.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Fail(error, qt_error_string(errno));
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

void SimulateWriteFailureForTesting(int errnoValue) { simulatedWriteErrno.store(errnoValue); }

}  // namespace telvaro
