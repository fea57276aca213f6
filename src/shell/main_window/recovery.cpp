#include "shell/main_window/recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>
#include <QtDebug>

#include <algorithm>

#include "files/checked_file.h"
#include "interpreter/program_file.h"

namespace telvaro {

namespace {

// The first format kept the text in UTF-8, which has no form for a lone
// surrogate and turned one into "?"; the second keeps it in UTF-16 LE, code
// unit for code unit as the code section holds it. Copies of both are read.
const QByteArray kUtf8Header = QByteArrayLiteral("Telvaro recovery copy 1\n");
const QByteArray kHeader = QByteArrayLiteral("Telvaro recovery copy 2\n");

QByteArray ToUtf16Le(const QString& text) {
  QByteArray bytes(2 * text.size(), Qt::Uninitialized);
  qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
  return bytes;
}

std::optional<QString> FromUtf16Le(QByteArrayView bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  QString text(bytes.size() / 2, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(bytes.data(), text.size(), text.data());
  return text;
}

const QString kCopyName = QStringLiteral("unsaved-program");
const QString kLockSuffix = QStringLiteral(".lock");

std::unique_ptr<QLockFile> LockOf(const QString& copyPath) {
  auto lock = std::make_unique<QLockFile>(copyPath + kLockSuffix);
  if (!lock->tryLock(0)) return nullptr;
  return lock;
}

}  // namespace

QString RecoveryFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/telvaro/recovery");
}

QString OldRecoveryFilePath() { return RecoveryFolder() + QLatin1Char('/') + kCopyName; }

RecoveryClaim::RecoveryClaim() {
  const QString folder = RecoveryFolder();
  // Without the folder no copy can be written either; the writer says so.
  QDir().mkpath(folder);
  // The process number tells a person whose copy it is; the random part
  // keeps the name apart from the copy of an ended Telvaro that had the
  // same number.
  for (int attempt = 0; attempt < 8; ++attempt) {
    path_ = QStringLiteral("%1/%2-%3-%4")
                .arg(folder, kCopyName)
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    if (QFileInfo::exists(path_)) continue;
    lock_ = LockOf(path_);
    if (lock_) return;
  }
}

std::vector<LeftCopy> TakeLeftCopies(const QString& ownPath) {
  std::vector<LeftCopy> copies;
  const QFileInfoList files =
      QDir(RecoveryFolder()).entryInfoList({kCopyName + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
  for (const QFileInfo& file : files) {
    const QString path = file.absoluteFilePath();
    if (path == ownPath) continue;
    if (path.endsWith(kLockSuffix)) {
      // The lock of a Telvaro killed before it wrote a copy: taken, it is
      // removed again at once.
      const QString copyPath = path.chopped(kLockSuffix.size());
      if (!QFileInfo::exists(copyPath) && copyPath != ownPath) LockOf(copyPath);
      continue;
    }
    if (path.contains(kLockSuffix)) continue;
    std::unique_ptr<QLockFile> lock = LockOf(path);
    if (!lock) continue;
    copies.push_back({path, file.lastModified(), std::move(lock)});
  }
  std::stable_sort(copies.begin(), copies.end(),
                   [](const LeftCopy& a, const LeftCopy& b) { return a.written > b.written; });
  return copies;
}

QByteArray EncodeRecoveryCopy(const RecoveredProgram& program) {
  return kHeader + program.programPath.toUtf8().toPercentEncoding() + '\n' + ToUtf16Le(program.text);
}

std::optional<RecoveredProgram> DecodeRecoveryCopy(const QByteArray& bytes) {
  const bool utf8 = bytes.startsWith(kUtf8Header);
  if (!utf8 && !bytes.startsWith(kHeader)) return std::nullopt;
  // Both headers have the same length.
  const qsizetype pathEnd = bytes.indexOf('\n', kHeader.size());
  if (pathEnd < 0) return std::nullopt;
  RecoveredProgram program;
  program.programPath =
      QString::fromUtf8(QByteArray::fromPercentEncoding(bytes.mid(kHeader.size(), pathEnd - kHeader.size())));
  const QByteArrayView text = QByteArrayView(bytes).sliced(pathEnd + 1);
  if (utf8) {
    program.text = QString::fromUtf8(text);
  } else if (std::optional<QString> decoded = FromUtf16Le(text)) {
    program.text = std::move(*decoded);
  } else {
    return std::nullopt;
  }
  return program;
}

std::optional<RecoveredProgram> ReadRecoveryCopy(const QString& path) {
  if (!QFileInfo::exists(path)) return std::nullopt;
  QString error;
  const std::optional<QByteArray> bytes = ReadRegularFile(path, &error);
  if (!bytes) return std::nullopt;
  std::optional<RecoveredProgram> program = DecodeRecoveryCopy(*bytes);
  if (!program) return std::nullopt;
  // Only what the file holds tells whether the copy still has work the file
  // lacks: a file written after the copy may have been cut short by a kill
  // or a full disk, or rewritten by another program.
  QString saved;
  if (!program->programPath.isEmpty() && ReadProgramFile(program->programPath, &saved, &error) &&
      saved == program->text)
    return std::nullopt;
  return program;
}

RecoveryWriter::RecoveryWriter(QString path) : path_(std::move(path)), worker_([this] { Run(); }) {}

RecoveryWriter::~RecoveryWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void RecoveryWriter::Write(RecoveredProgram program) { Submit(Request::Write, std::move(program)); }

void RecoveryWriter::Remove() { Submit(Request::Remove, {}); }

void RecoveryWriter::Submit(Request request, RecoveredProgram program) {
  {
    const std::lock_guard lock(mutex_);
    pending_ = request;
    pendingProgram_ = std::move(program);
  }
  wake_.notify_one();
}

void RecoveryWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return pending_ == Request::None && !busy_; });
}

void RecoveryWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ != Request::None || stopping_; });
    if (pending_ == Request::None) return;
    const Request request = std::exchange(pending_, Request::None);
    const RecoveredProgram program = std::move(pendingProgram_);
    busy_ = true;
    lock.unlock();
    Carry(request, program);
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

void RecoveryWriter::Carry(Request request, const RecoveredProgram& program) const {
  if (request == Request::Remove) {
    QFile::remove(path_);
    return;
  }
  // Nothing to tell the pupil: the program itself is still in the window,
  // and the next change tries again.
  QString error;
  if (!QDir().mkpath(QFileInfo(path_).path()) || !WriteFileChecked(path_, EncodeRecoveryCopy(program), &error))
    qWarning("Telvaro: cannot write the recovery copy %s: %s", qPrintable(path_), qPrintable(error));
}

}  // namespace telvaro
