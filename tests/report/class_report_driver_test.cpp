// The report's driver against stand-in runners that misbehave as a real
// process may: one crashes, one never ends, one prints without end, one
// cannot read its file. Each ends up as a card, and the report is written,
// whether the runs are started anew or forked from the report's process.

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "report/class_report.h"
#include "report/forked_child.h"

namespace {

using namespace telvaro;

// A shell script standing in for telvaro-run, choosing what to do by the
// program file's name, its last argument.
constexpr char kStandIn[] = R"sh(#!/bin/sh
for last; do :; done
case "$last" in
  *crash.tlv) kill -SEGV $$ ;;
  *hang.tlv) exec sleep 30 ;;
  *chatty.tlv) yes "• \"x\" is not written correctly" | head -n 100000
               echo "summary statements=7 milliseconds=5 failed=0 limit=none" ;;
  *missing.tlv) echo "telvaro-run: $last: No such file or directory" >&2; exit 2 ;;
  *hungry.tlv) exec dd if=/dev/zero of=/dev/null bs=1000M count=1 2>/dev/null ;;
esac
)sh";

// A class of empty program files and an executable stand-in runner in
// `dir`; the settings of a report on them with short limits.
ClassReportSettings StandInClass(const QTemporaryDir& dir, const char* runnerScript, std::initializer_list<const char*> programs) {
  ClassReportSettings settings;
  settings.folder = dir.filePath(QStringLiteral("class"));
  settings.outFolder = dir.filePath(QStringLiteral("out"));
  settings.runner = dir.filePath(QStringLiteral("stand-in"));
  settings.timeLimitSeconds = 0.2;
  settings.memoryLimitBytes = 256ull * 1024 * 1024;
  settings.jobs = int(programs.size());
  QFile script(settings.runner);
  EXPECT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(runnerScript);
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(QDir().mkpath(settings.folder));
  for (const char* name : programs) {
    QFile program(settings.folder + u'/' + QLatin1StringView(name));
    EXPECT_TRUE(program.open(QIODevice::WriteOnly));
  }
  return settings;
}

// Whether the report was written, driven by an event loop as its owner's.
bool RunToTheEnd(ClassReport& report) {
  QEventLoop loop;
  bool written = false;
  QObject::connect(&report, &ClassReport::Finished, &loop, [&](bool ok) {
    written = ok;
    loop.quit();
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  if (!report.Start()) return false;
  loop.exec();
  return written;
}

TEST(ClassReportDriver, EveryMisbehavingRunEndsAsACard) {
  QTemporaryDir dir;
  ClassReport report(
      StandInClass(dir, kStandIn, {"chatty.tlv", "crash.tlv", "hang.tlv", "hungry.tlv", "missing.tlv"}));
  ASSERT_TRUE(RunToTheEnd(report));
  const std::vector<ProgramResult>& results = report.Results();
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0].file, QStringLiteral("chatty.tlv"));
  EXPECT_EQ(results[0].status, RunStatus::FinishedWithMessages);
  EXPECT_EQ(results[0].messages.size(), kKeptMessages);
  EXPECT_EQ(results[0].moreMessages, 100000u - kKeptMessages);
  EXPECT_EQ(results[0].statements, 7u);
  EXPECT_EQ(results[1].status, RunStatus::Crashed);
  EXPECT_EQ(results[2].status, RunStatus::TimeLimit);
  EXPECT_TRUE(results[2].drawing.isEmpty());
  if (kRunsHaveAMemoryLimit) {
    EXPECT_EQ(results[3].status, RunStatus::Crashed) << "a gigabyte under a limit of 256 MB";
  }
  EXPECT_EQ(results[4].status, RunStatus::Unreadable);
  EXPECT_EQ(results[4].messages, QStringList{QStringLiteral("No such file or directory")});
  EXPECT_TRUE(QFile::exists(report.PagePath()));
}

// The report's process as the forked children's exit handler sees it.
pid_t reportProcess = 0;

// The pipes this process has open, such as those it inherited.
std::set<int> OpenPipes() {
  std::set<int> pipes;
  for (int fd = 3; fd < 1024; ++fd) {
    char target[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string_view(target).starts_with("pipe:"))
      pipes.insert(fd);
  }
  return pipes;
}
std::set<int> pipesBeforeTheReport;

void SayWhereTheExitHandlerRan() {
  if (::getpid() != reportProcess) std::puts("the report's exit handler ran in a child");
}

// A stand-in for the runner's own run, called in a forked child with the
// runner's arguments; the program file, the last, tells it what to do.
int ForkedStandIn(const QStringList& arguments) {
  const QString program = arguments.last();
  const char* const summary = "summary statements=7 milliseconds=5 failed=0 limit=none\n";
  if (program.endsWith(u"chatty.tlv")) {
    for (int i = 0; i < 100000; ++i) std::puts("• \"x\" is not written correctly");
  } else if (program.endsWith(u"crash.tlv")) {
    std::fputs("telvaro-run: about to fail\n", stderr);
    // Whatever handler this process has set, the child dies of the signal.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
  } else if (program.endsWith(u"exception.tlv")) {
    throw std::runtime_error("not caught by the run");
  } else if (program.endsWith(u"hang.tlv")) {
    ::sleep(30);
  } else if (program.endsWith(u"hungry.tlv")) {
    if (::mmap(nullptr, std::size_t(1) << 30, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED)
      std::abort();
  } else if (program.endsWith(u"missing.tlv")) {
    std::fprintf(stderr, "telvaro-run: %s: No such file or directory\n", program.toLocal8Bit().constData());
    return 2;
  } else if (program.endsWith(u"siblings.tlv")) {
    // A sibling's pipe held open here would keep that sibling's end from
    // being noticed; the child's own output and error are 1 and 2.
    for (const int fd : OpenPipes())
      if (!pipesBeforeTheReport.contains(fd)) std::printf("fd %d is a pipe\n", fd);
  }
  std::fputs(summary, stdout);
  return 0;
}

// The same misbehaviour in children forked from the report's process. They
// must come back as cards as exec'd runs do: output and error read through
// their pipes, the memory limit set in the child, a crash and an escaping
// exception ending the child alone; and they must keep to themselves,
// holding no sibling's pipe and running none of the report's exit handlers.
TEST(ClassReportDriver, EveryMisbehavingForkedRunEndsAsACard) {
  ASSERT_TRUE(SingleThreaded()) << "a report forks only in a single-threaded process";
  reportProcess = ::getpid();
  static const bool registered = std::atexit(SayWhereTheExitHandlerRan) == 0;
  ASSERT_TRUE(registered);
  QTemporaryDir dir;
  // Each card must come from a fork: a runner started anew says so.
  ClassReportSettings settings = StandInClass(
      dir, "#!/bin/sh\necho started anew\necho summary statements=1 milliseconds=1 failed=0 limit=none\n",
      {"chatty.tlv", "crash.tlv", "exception.tlv", "hang.tlv", "hungry.tlv", "missing.tlv", "siblings.tlv"});
  settings.runInChild = ForkedStandIn;
  pipesBeforeTheReport = OpenPipes();
  ClassReport report(settings);
  ASSERT_TRUE(RunToTheEnd(report));

  const std::vector<ProgramResult>& results = report.Results();
  ASSERT_EQ(results.size(), 7u);
  EXPECT_EQ(results[0].status, RunStatus::FinishedWithMessages);
  EXPECT_EQ(results[0].messages.size(), kKeptMessages);
  EXPECT_EQ(results[0].moreMessages, 100000u - kKeptMessages);
  EXPECT_EQ(results[0].statements, 7u);
  EXPECT_EQ(results[1].status, RunStatus::Crashed);
  EXPECT_EQ(results[1].messages, QStringList{QStringLiteral("telvaro-run: about to fail")});
  EXPECT_EQ(results[2].status, RunStatus::Crashed) << results[2].messages.join(u'\n').toStdString();
  EXPECT_EQ(results[3].status, RunStatus::TimeLimit);
  EXPECT_TRUE(results[3].drawing.isEmpty());
  if (kRunsHaveAMemoryLimit) {
    EXPECT_EQ(results[4].status, RunStatus::Crashed) << "a gigabyte under a limit of 256 MB";
  }
  EXPECT_EQ(results[5].status, RunStatus::Unreadable);
  EXPECT_EQ(results[5].messages, QStringList{QStringLiteral("No such file or directory")});
  EXPECT_EQ(results[6].status, RunStatus::Finished) << results[6].messages.join(u'\n').toStdString();
  EXPECT_EQ(results[6].statements, 7u);
  EXPECT_TRUE(QFile::exists(report.PagePath()));
}

}  // namespace
