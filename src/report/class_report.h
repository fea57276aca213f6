#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "interpreter/language.h"
#include "report/report_texts.h"

namespace telvaro {

// AddressSanitizer reserves terabytes of address space for its shadow as a
// process starts, so in a sanitizer build, whose runner is sanitized too, an
// address-space limit would stop every run before its first statement.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kRunsHaveAMemoryLimit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kRunsHaveAMemoryLimit = false;
#else
inline constexpr bool kRunsHaveAMemoryLimit = true;
#endif
#else
inline constexpr bool kRunsHaveAMemoryLimit = true;
#endif

class InkDrawing;

struct ClassReportSettings {
  // The class's folder: its .tlv files run, its subfolders do not. The
  // melodies the programs play are looked up in it too, where a teacher
  // collects them with the programs.
  QString folder;
  // Where the page, the tables and the drawings go; made when missing.
  QString outFolder;
  // The model program whose drawing every drawing is compared with; empty
  // for none.
  QString model;
  Language language = Language::Azerbaijani;
  // How many programs run at once; 0: as many as the machine has cores.
  int jobs = 0;
  double timeLimitSeconds = 10;
  quint64 maxStatements = 10'000'000;
  quint64 memoryLimitBytes = 512ull * 1024 * 1024;
  // telvaro-run, which runs each program in a process of its own.
  QString runner;
  // The runner's own run, for a report made inside telvaro-run: each program
  // then runs in a child forked from the report's process, which calls this
  // with the arguments `runner` would get and ends with its value as exit
  // status. A fresh process would spend most of a short run loading and
  // relocating its libraries and setting up the application. Where the
  // report's process runs more than one thread (a window) a fork is not
  // safe, and `runner` starts instead, as it does where a fork fails.
  std::function<int(const QStringList& arguments)> runInChild;
};

// One pupil's program as the report shows it.
struct ProgramResult {
  // The file's name in the class's folder.
  QString file;
  RunStatus status = RunStatus::Unreadable;
  // The messages in the report's language, at most kKeptMessages of them;
  // for an unreadable file the reason, for a crash what the process said.
  QStringList messages;
  quint64 moreMessages = 0;
  quint64 statements = 0;
  qint64 milliseconds = 0;
  std::optional<int> similarity;
  // The drawing's PNG in the report's folder; empty when there is none.
  QString drawing;
};

// A program that reports a message a statement could print millions of
// lines; the report keeps the first of them and counts the others.
inline constexpr int kKeptMessages = 50;
inline constexpr int kKeptMessageLength = 500;

// Runs every program of a class's folder, each in a process of its own
// with the time, statement and memory limits, a few at a time, and writes
// index.html, results.csv, results.json and the drawings' PNGs into the
// report's folder. It is driven by the event loop of whoever owns it: the
// processes' signals and timers, never a loop of its own.
class ClassReport : public QObject {
  Q_OBJECT

 public:
  enum class Error { None, Cancelled, CannotListFolder, CannotWrite, CannotRun };

  explicit ClassReport(ClassReportSettings settings, QObject* parent = nullptr);
  ~ClassReport() override;

  // Lists the folder and starts the first runs. False, with FailureKind()
  // set, when the folder cannot be listed, the report's folder cannot be
  // made or the runner is not there to run; otherwise Finished comes later.
  bool Start();
  // Ends the runs under way; Finished follows with Error::Cancelled and no
  // page is written.
  void Cancel();

  int Total() const { return int(results_.size()); }
  const std::vector<ProgramResult>& Results() const { return results_; }
  const std::optional<ProgramResult>& ModelResult() const { return model_; }
  QString PagePath() const;
  Error FailureKind() const { return error_; }
  // The file and the system's reason of a failure.
  const QString& FailedPath() const { return errorPath_; }
  const QString& FailureReason() const { return errorReason_; }

 signals:
  // After each program: how many of Total() are done.
  void Progress(int done, int total);
  // The report is written (ok) or failed; FailureKind() says why.
  void Finished(bool ok);

 private:
  struct Job;
  void StartNext();
  void JobFinished(Job* job);
  void Retire(Job* job);
  ProgramResult ResultOf(const Job& job) const;
  void Compare(ProgramResult& result);
  void FinishIfDone();
  void Fail(Error error, const QString& path, const QString& reason);
  bool WriteReport();

  ClassReportSettings settings_;
  std::vector<ProgramResult> results_;
  std::optional<ProgramResult> model_;
  std::unique_ptr<InkDrawing> modelDrawing_;
  bool modelDone_ = false;
  // Results that finished before the model and wait to be compared.
  std::vector<int> awaitingModel_;
  // Who runs next: -1 for the model, else an index into results_.
  std::deque<int> queue_;
  std::vector<std::unique_ptr<Job>> running_;
  std::vector<std::unique_ptr<Job>> retired_;
  int done_ = 0;
  bool over_ = false;
  Error error_ = Error::None;
  QString errorPath_;
  QString errorReason_;
};

}  // namespace telvaro
