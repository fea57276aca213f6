/*
 * Runs the programs of a folder, and an optional model, in processes of their own and writes the
 * results as a page, a CSV and a JSON file. Start fills queue_ and launches the first jobs; after
 * that each job that finishes makes room for the next. What a job prints is gathered line by line,
 * ResultOf turns it into a status, and Compare rates the drawing against the model's. over_ marks
 * the end, whether by completion, failure or Cancel, and keeps later signals from changing the
 * outcome.
 */
#include "report/class_report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <utility>

#include "files/checked_file.h"
#include "report/forked_child.h"
#include "report/ink.h"
#include "report/report_page.h"

namespace telvaro {

namespace {

// A run's own time limit ends it between two statements; this much later
// the process is killed, for a single statement or a start that never ends.
constexpr int kKillGraceMilliseconds = 3000;
// How long a killed process may take to be reaped.
constexpr int kReapMilliseconds = 2000;
// What is kept of the standard error of a process that failed.
constexpr qsizetype kKeptErrorBytes = 2000;
// A line of output longer than this is cut as it comes, so that a program
// printing one endless message cannot fill the memory.
constexpr qsizetype kLongestLine = 64 * 1024;

QString DrawingName(int index) {
  return index < 0 ? QStringLiteral("model.png") : QStringLiteral("drawing-%1.png").arg(index + 1, 4, 10, QLatin1Char('0'));
}

}  // namespace

// One run from launch to result, with its process, its kill timer and what was read from it. It is
// held by a unique_ptr, so the raw pointer that the signal handlers capture stays good when the
// job moves from running_ to retired_.
struct ClassReport::Job {
  int index = 0;  // -1: the model
  QString path;
  // The run's process: forked when it could be, else started anew.
  std::unique_ptr<ForkedChild> forked;
  QProcess process;
  QTimer killTimer;
  QElapsedTimer clock;
  bool killed = false;
  QByteArray pendingLine;
  QStringList messages;
  quint64 moreMessages = 0;
  std::optional<QByteArray> summary;
  QByteArray error;
  // How the process ended, once it has.
  bool crashed = false;
  int exitCode = 0;

  // Takes the complete lines of what the run has printed so far.
  void ReadOutput() {
    const QByteArray chunk = forked ? forked->ReadOutput() : process.readAllStandardOutput();
    // A chunk may end anywhere in a line. With "ab" pending, the chunk "c\nde" completes the line
    // "abc" and leaves "de" pending.
    qsizetype start = 0;
    for (qsizetype newline = chunk.indexOf('\n'); newline >= 0; newline = chunk.indexOf('\n', start)) {
      AddToLine(QByteArrayView(chunk).sliced(start, newline - start));
      TakeLine();
      start = newline + 1;
    }
    AddToLine(QByteArrayView(chunk).sliced(start));
  }
  void AddToLine(QByteArrayView bytes) {
    // Bytes beyond the room left are dropped. ReadOutput still finds the newline in the chunk, so
    // the line after a cut one starts afresh.
    pendingLine.append(bytes.first(std::min(bytes.size(), std::max<qsizetype>(0, kLongestLine - pendingLine.size()))));
  }
  void TakeLine() {
    const QByteArray line = std::exchange(pendingLine, {});
    if (line.startsWith("summary ")) {
      summary = line;
    } else if (messages.size() < kKeptMessages) {
      QString message = QString::fromUtf8(line);
      // The bullet and the blank are two UTF-16 units here, although the bullet alone is three
      // bytes in the output.
      if (message.startsWith(QStringLiteral("• "))) message.remove(0, 2);
      if (message.size() > kKeptMessageLength) message = message.left(kKeptMessageLength) + u'…';
      messages << message;
    } else {
      ++moreMessages;
    }
  }
  void ReadError() {
    const QByteArray chunk = forked ? forked->ReadError() : process.readAllStandardError();
    error.append(chunk.first(std::min(chunk.size(), std::max<qsizetype>(0, kKeptErrorBytes - error.size()))));
  }
  void Kill() {
    if (forked) forked->Kill();
    else process.kill();
  }
  void Disconnect() {
    if (forked) forked->disconnect();
    process.disconnect();
  }
  // A value of the summary line: "statements=12" gives 12 for "statements".
  QByteArray SummaryValue(const char* name) const {
    // Only for a job that has a summary, since the optional is dereferenced unchecked. The leading
    // word "summary" has no equals sign and is passed over.
    for (const QByteArray& part : summary->split(' ')) {
      const qsizetype equals = part.indexOf('=');
      if (equals > 0 && part.first(equals) == name) return part.sliced(equals + 1);
    }
    return {};
  }
};

ClassReport::ClassReport(ClassReportSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

// The processes still running are killed, and reaped, which takes a moment
// after a kill; nothing of theirs may reach a report that is going.
ClassReport::~ClassReport() {
  // Retired jobs are included because Fail retires a job before killing it, so its process may not
  // have been reaped yet.
  for (auto* jobs : {&running_, &retired_}) {
    for (const auto& job : *jobs) {
      job->Disconnect();
      job->forked.reset();
      if (job->process.state() == QProcess::NotRunning) continue;
      job->process.kill();
      job->process.waitForFinished(kReapMilliseconds);
    }
  }
}

QString ClassReport::PagePath() const { return QDir(settings_.outFolder).filePath(QStringLiteral("index.html")); }

bool ClassReport::Start() {
  const QDir folder(settings_.folder);
  if (!QFileInfo(settings_.folder).isDir() || !folder.isReadable()) {
    error_ = Error::CannotListFolder;
    errorPath_ = settings_.folder;
    errorReason_ = QStringLiteral("not a readable folder");
    return false;
  }
  // Without its runner every card would say the program crashed.
  if (!QFileInfo(settings_.runner).isExecutable()) {
    error_ = Error::CannotRun;
    errorPath_ = settings_.runner;
    errorReason_ = QStringLiteral("no such program");
    return false;
  }
  if (!QDir().mkpath(settings_.outFolder) || !QFileInfo(settings_.outFolder).isDir()) {
    error_ = Error::CannotWrite;
    errorPath_ = settings_.outFolder;
    errorReason_ = QStringLiteral("the folder cannot be made");
    return false;
  }
  // Files that are no regular files (a pipe, a dangling link) are listed
  // too: each gets its card with the reason it was not read.
  const QFileInfoList files =
      folder.entryInfoList({QStringLiteral("*.tlv")}, QDir::Files | QDir::System | QDir::Hidden,
                           QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    if (file.isDir()) continue;
    ProgramResult result;
    result.file = file.fileName();
    results_.push_back(result);
    // An entry of the queue is an index into results_, which reaches its full size before the
    // first job starts; -1 stands for the model.
    queue_.push_back(int(results_.size()) - 1);
  }
  modelDone_ = settings_.model.isEmpty();
  // The model goes first in line. Programs that still finish before it wait in awaitingModel_ for
  // their comparison.
  if (!modelDone_) queue_.push_front(-1);
  // Zero or less asks for as many jobs as the system suggests threads, and at least one.
  const int jobs = settings_.jobs > 0 ? settings_.jobs : std::max(1, QThread::idealThreadCount());
  for (int i = 0; i < jobs; ++i) StartNext();
  // An empty class is done at once, after the caller has connected.
  if (queue_.empty() && running_.empty()) QTimer::singleShot(0, this, [this] { FinishIfDone(); });
  return true;
}

// Launches the next entry of the queue, as a forked child when that works and otherwise as the
// runner program. Both ways end in JobFinished.
void ClassReport::StartNext() {
  if (over_ || queue_.empty()) return;
  const int index = queue_.front();
  queue_.pop_front();
  auto job = std::make_unique<Job>();
  Job* j = job.get();
  j->index = index;
  j->path = index < 0 ? QFileInfo(settings_.model).absoluteFilePath() : QDir(settings_.folder).absoluteFilePath(results_[std::size_t(index)].file);
  running_.push_back(std::move(job));

  j->killTimer.setSingleShot(true);
  // A limit of 10 seconds gives 10000 + 3000 = 13000 ms, which leaves the run time to stop by its
  // own limit and print its summary.
  j->killTimer.setInterval(int(settings_.timeLimitSeconds * 1000.0) + kKillGraceMilliseconds);
  connect(&j->killTimer, &QTimer::timeout, this, [j] {
    // This flag makes ResultOf report a time limit; the end of the process alone would look like a
    // crash.
    j->killed = true;
    j->Kill();
  });
  const QString drawing = QDir(settings_.outFolder).filePath(DrawingName(index));
  const QStringList arguments{QStringLiteral("--lang"),
                              QLatin1StringView(RowOf(settings_.language).code),
                              QStringLiteral("--no-wait"),
                              QStringLiteral("--silent"),
                              QStringLiteral("--summary"),
                              QStringLiteral("--time-limit"),
                              QString::number(settings_.timeLimitSeconds),
                              QStringLiteral("--max-statements"),
                              QString::number(settings_.maxStatements),
                              QStringLiteral("--music-dir"),
                              QDir(settings_.folder).absolutePath(),
                              QStringLiteral("--ink"),
                              drawing,
                              j->path};
  const quint64 memoryLimit = kRunsHaveAMemoryLimit ? settings_.memoryLimitBytes : 0;
  j->clock.start();
  j->killTimer.start();
  if (settings_.runInChild)
    j->forked = ForkedChild::Start([&] { return settings_.runInChild(arguments); }, memoryLimit);
  if (j->forked) {
    connect(j->forked.get(), &ForkedChild::OutputReady, this, [j] { j->ReadOutput(); });
    connect(j->forked.get(), &ForkedChild::ErrorReady, this, [j] { j->ReadError(); });
    connect(j->forked.get(), &ForkedChild::Finished, this, [this, j] {
      j->crashed = j->forked->Crashed();
      j->exitCode = j->forked->ExitCode();
      JobFinished(j);
    });
    return;
  }

  QProcess& p = j->process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(environment);
  // A program that reads its input meets the end of it at once instead of waiting for somebody to
  // type.
  p.setStandardInputFile(QProcess::nullDevice());
  if (memoryLimit > 0) {
    // This runs in the child after the fork and before the runner is loaded, so the limit binds
    // the run and not the report's own process. The soft and the hard limit are equal, so that an
    // unprivileged run cannot raise its limit again.
    p.setChildProcessModifier([memory = rlim_t(memoryLimit)] {
      const rlimit limit{memory, memory};
      ::setrlimit(RLIMIT_AS, &limit);
    });
  }
  connect(&p, &QProcess::readyReadStandardOutput, this, [j] { j->ReadOutput(); });
  connect(&p, &QProcess::readyReadStandardError, this, [j] { j->ReadError(); });
  const auto ended = [this, j] {
    j->crashed = j->process.exitStatus() != QProcess::NormalExit;
    j->exitCode = j->process.exitCode();
    JobFinished(j);
  };
  connect(&p, &QProcess::finished, this, ended);
  // A process that fails to start never emits finished, so this error has to end the job. Other
  // errors, such as a crash, are left to finished, or the job would be ended twice.
  connect(&p, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) ended();
  });
  p.start(settings_.runner, arguments);
}

// The causes are tried in order: a kill by the timer, then a missing summary, then what the
// summary says. The summary's time replaces the measured one, which also counts the start of the
// process.
ProgramResult ClassReport::ResultOf(const Job& job) const {
  ProgramResult r;
  r.file = job.index < 0 ? QFileInfo(settings_.model).fileName() : results_[std::size_t(job.index)].file;
  r.messages = job.messages;
  r.moreMessages = job.moreMessages;
  r.milliseconds = job.clock.elapsed();
  if (job.killed) {
    r.status = RunStatus::TimeLimit;
    return r;
  }
  const QString error = QString::fromUtf8(job.error).trimmed();
  if (!job.summary) {
    // Exit code 2 without a summary means that the program could not be read. With a summary it
    // means that the drawing could not be written, which JobFinished handles before it asks for a
    // result.
    if (!job.crashed && job.exitCode == 2) {
      r.status = RunStatus::Unreadable;
      // "telvaro-run: PATH: reason" says the path the card already names.
      QString reason = error;
      const QString prefix = QStringLiteral("telvaro-run: ") + job.path + QStringLiteral(": ");
      if (reason.startsWith(prefix)) reason.remove(0, prefix.size());
      r.messages = QStringList{reason};
    } else {
      r.status = RunStatus::Crashed;
      if (!error.isEmpty()) r.messages << error.right(kKeptMessageLength);
    }
    return r;
  }
  r.statements = job.SummaryValue("statements").toULongLong();
  r.milliseconds = job.SummaryValue("milliseconds").toLongLong();
  const QByteArray limit = job.SummaryValue("limit");
  if (job.crashed)
    r.status = RunStatus::Crashed;
  else if (limit == "time")
    r.status = RunStatus::TimeLimit;
  else if (limit == "statements")
    r.status = RunStatus::StatementLimit;
  else if (job.SummaryValue("failed") == "1")
    r.status = RunStatus::Failed;
  else
    r.status = r.messages.isEmpty() ? RunStatus::Finished : RunStatus::FinishedWithMessages;
  // The name stays empty after a crash, and Compare then skips the program.
  if (!job.crashed && job.exitCode != 2) r.drawing = DrawingName(job.index);
  return r;
}

// A process object cannot go while it is in its own signal: a finished job
// waits among the retired until the next one finishes or the report goes.
void ClassReport::Retire(Job* job) {
  job->killTimer.stop();
  job->Disconnect();
  const auto it = std::find_if(running_.begin(), running_.end(), [job](const auto& j) { return j.get() == job; });
  if (it == running_.end()) return;
  retired_.push_back(std::move(*it));
  running_.erase(it);
}

void ClassReport::JobFinished(Job* job) {
  if (over_) return;
  // Destroys the jobs that finished earlier. The present one is still in running_, so the object
  // whose signal is being handled stays alive.
  retired_.clear();
  job->killTimer.stop();
  // Output may still be buffered when the process ends, so both channels are drained before the
  // result is worked out. A last line without a newline counts as complete.
  job->ReadOutput();
  if (!job->pendingLine.isEmpty()) job->TakeLine();
  job->ReadError();
  // The run was read and then its drawing could not be written: the
  // report's folder is at fault, not the program.
  if (job->summary && !job->crashed && job->exitCode == 2) {
    const QString error = QString::fromUtf8(job->error).trimmed();
    Fail(Error::CannotWrite, QDir(settings_.outFolder).filePath(DrawingName(job->index)), error);
    return;
  }
  ProgramResult result = ResultOf(*job);
  if (job->index < 0) {
    model_ = result;
    modelDone_ = true;
    // A model that did not run to its end leaves modelDrawing_ null. Compare then does nothing,
    // and the page's heading carries the model's status instead.
    const bool finished = result.status == RunStatus::Finished || result.status == RunStatus::FinishedWithMessages;
    if (finished) modelDrawing_ = std::make_unique<InkDrawing>(QImage(QDir(settings_.outFolder).filePath(result.drawing)));
    for (const int waiting : std::exchange(awaitingModel_, {})) Compare(results_[std::size_t(waiting)]);
  } else {
    // While the model still runs only the index is noted, and the similarity is filled in later on
    // the stored result.
    if (!modelDone_) awaitingModel_.push_back(job->index);
    else Compare(result);
    results_[std::size_t(job->index)] = std::move(result);
    ++done_;
    emit Progress(done_, Total());
  }
  // The job has to leave running_ before FinishIfDone asks whether that is empty, and StartNext
  // first gives the free place to a waiting entry.
  Retire(job);
  StartNext();
  FinishIfDone();
}

// Leaves the similarity as it was when there is no model drawing, the program has no drawing, or
// its picture does not load.
void ClassReport::Compare(ProgramResult& result) {
  if (!modelDrawing_ || result.drawing.isEmpty()) return;
  const QImage drawing(QDir(settings_.outFolder).filePath(result.drawing));
  if (!drawing.isNull()) result.similarity = Similarity(InkDrawing(drawing), *modelDrawing_);
}

void ClassReport::Cancel() {
  if (over_) return;
  Fail(Error::Cancelled, {}, {});
}

// Ends the report early. over_ is raised first, so that JobFinished and StartNext do nothing from
// here on. Each running job is then disconnected and killed but not waited for; it lives on in
// retired_, so the pointer still holds for Kill after Retire.
void ClassReport::Fail(Error error, const QString& path, const QString& reason) {
  over_ = true;
  error_ = error;
  errorPath_ = path;
  errorReason_ = reason;
  while (!running_.empty()) {
    Job* job = running_.front().get();
    Retire(job);
    job->Kill();
  }
  emit Finished(false);
}

void ClassReport::FinishIfDone() {
  if (over_ || !queue_.empty() || !running_.empty()) return;
  // Set before anything is written or emitted, so that a second call cannot write the report
  // again.
  over_ = true;
  if (WriteReport()) emit Finished(true);
  else emit Finished(false);
}

bool ClassReport::WriteReport() {
  PageHeading heading;
  heading.folder = QDir(settings_.folder).absolutePath();
  heading.language = settings_.language;
  if (model_) {
    heading.model = model_->file;
    if (!modelDrawing_) heading.modelProblem = model_->status;
  }
  // All three texts are made in memory before the first is written. A failed write ends the loop,
  // and the files written before it stay.
  const std::pair<const char*, QByteArray> files[] = {
      {"index.html", ReportPage(heading, results_)},
      {"results.csv", ResultsCsv(results_)},
      {"results.json", ResultsJson(results_)},
  };
  for (const auto& [name, bytes] : files) {
    const QString path = QDir(settings_.outFolder).filePath(QLatin1StringView(name));
    QString reason;
    if (!WriteFileChecked(path, bytes, &reason, Links::Refuse)) {
      error_ = Error::CannotWrite;
      errorPath_ = path;
      errorReason_ = reason;
      return false;
    }
  }
  return true;
}

}  // namespace telvaro
