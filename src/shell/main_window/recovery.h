#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace telvaro {

// The unsaved text of the code section as a recovery copy keeps it, with the
// program file it belongs to (empty for a program never saved).
struct RecoveredProgram {
  QString programPath;
  QString text;
};

// The folder of the user's recovery copies: <data folder>/telvaro/recovery
// (~/.local/share on Linux), whatever the executable is called.
QString RecoveryFolder();
// The one copy that all Telvaros shared before each kept its own: read like
// the copy of a Telvaro that has ended, never written.
QString OldRecoveryFilePath();

// This Telvaro's own recovery copy, in a file no other Telvaro writes, with a
// lock file beside it that says that its Telvaro runs (QLockFile). Another
// Telvaro takes a lock over only when its process has ended, or the lock is
// older than QLockFile's stale time, and only once it also gets the kernel's
// lock on the file, which the kernel lets go however the process ends: a
// running Telvaro's copy is never taken, and a reused process number holds
// an ended one's copy back for that stale time at most. The copy itself
// stays behind for the next start.
class RecoveryClaim {
 public:
  RecoveryClaim();
  RecoveryClaim(const RecoveryClaim&) = delete;
  RecoveryClaim& operator=(const RecoveryClaim&) = delete;

  const QString& Path() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

// A copy whose Telvaro has ended, locked while this one offers it, so that
// a Telvaro starting meanwhile passes it over.
struct LeftCopy {
  QString path;
  QDateTime written;
  std::unique_ptr<QLockFile> lock;
};

// The copies in the recovery folder whose Telvaro no longer runs, the newest
// first; `ownPath` is passed over. A live Telvaro's copy is neither read nor
// touched.
std::vector<LeftCopy> TakeLeftCopies(const QString& ownPath);

// The bytes of a recovery copy: a header line, the program's path
// percent-encoded on the second line, then the text in UTF-16 LE. Copies
// whose text is in UTF-8 (the first format) are read as well.
QByteArray EncodeRecoveryCopy(const RecoveredProgram& program);
// Nothing when `bytes` are no recovery copy.
std::optional<RecoveredProgram> DecodeRecoveryCopy(const QByteArray& bytes);

// The copy at `path` when it is worth offering: it can be read, and the
// program file it belongs to is missing, unreadable or holds another text,
// whenever either was written.
std::optional<RecoveredProgram> ReadRecoveryCopy(const QString& path);

// Writes and removes the recovery copy at `path` on a thread of its own, so
// that a slow or full disk never holds up the pupil's typing. A request
// replaces the one not yet carried out; the last one is carried out before
// the destructor returns.
class RecoveryWriter {
 public:
  explicit RecoveryWriter(QString path);
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;
  ~RecoveryWriter();

  const QString& Path() const { return path_; }
  void Write(RecoveredProgram program);
  void Remove();
  // Returns once every request made so far is carried out.
  void Flush();

 private:
  enum class Request { None, Write, Remove };
  void Submit(Request request, RecoveredProgram program);
  void Run();
  void Carry(Request request, const RecoveredProgram& program) const;

  const QString path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  Request pending_ = Request::None;
  RecoveredProgram pendingProgram_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace telvaro
