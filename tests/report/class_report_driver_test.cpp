// The report's driver against stand-in runners that misbehave as a real
// process may: one crashes, one never ends, one prints without end, one
// cannot read its file. Each ends up as a card, and the report is written.

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "report/class_report.h"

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

TEST(ClassReportDriver, EveryMisbehavingRunEndsAsACard) {
  QTemporaryDir dir;
  const QString runner = dir.filePath(QStringLiteral("stand-in"));
  QFile script(runner);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(kStandIn);
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("class"))));
  for (const char* name : {"chatty.tlv", "crash.tlv", "hang.tlv", "hungry.tlv", "missing.tlv"}) {
    QFile program(dir.filePath(QStringLiteral("class/") + QLatin1StringView(name)));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  }

  ClassReportSettings settings;
  settings.folder = dir.filePath(QStringLiteral("class"));
  settings.outFolder = dir.filePath(QStringLiteral("out"));
  settings.runner = runner;
  settings.timeLimitSeconds = 0.2;
  settings.memoryLimitBytes = 256ull * 1024 * 1024;
  settings.jobs = 5;
  ClassReport report(settings);
  QEventLoop loop;
  bool written = false;
  QObject::connect(&report, &ClassReport::Finished, &loop, [&](bool ok) {
    written = ok;
    loop.quit();
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  ASSERT_TRUE(report.Start());
  loop.exec();

  ASSERT_TRUE(written);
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
  if (kRunsHaveAMemoryLimit) EXPECT_EQ(results[3].status, RunStatus::Crashed) << "a gigabyte under a limit of 256 MB";
  EXPECT_EQ(results[4].status, RunStatus::Unreadable);
  EXPECT_EQ(results[4].messages, QStringList{QStringLiteral("No such file or directory")});
  EXPECT_TRUE(QFile::exists(report.PagePath()));
}

}  // namespace
