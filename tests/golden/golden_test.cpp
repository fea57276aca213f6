// Runs every program in cases/ through telvaro-run and compares what it
// prints (messages, then the final state) with the .out file beside it. The
// UI language is the middle part of the name: square.en.tlv.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "support/small_disk.h"

namespace {

struct Golden {
  QString program;
  QString expected;
  QString language;
};

std::vector<Golden> Cases() {
  std::vector<Golden> out;
  const QDir dir(QStringLiteral(TELVARO_GOLDEN_DIR));
  for (const QString& name : dir.entryList({QStringLiteral("*.tlv")}, QDir::Files, QDir::Name)) {
    const QStringList parts = name.split(u'.');
    if (parts.size() != 3) continue;
    out.push_back({dir.filePath(name), dir.filePath(parts[0] + u'.' + parts[1] + QStringLiteral(".out")), parts[1]});
  }
  return out;
}

TEST(Golden, ProgramsPrintWhatTheyShould) {
  const std::vector<Golden> cases = Cases();
  ASSERT_FALSE(cases.empty());
  for (const Golden& g : cases) {
    QFile expectedFile(g.expected);
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly)) << g.expected.toStdString();
    const QByteArray expected = expectedFile.readAll();

    QProcess runner;
    runner.start(QStringLiteral(TELVARO_RUNNER),
                 {QStringLiteral("--lang"), g.language, QStringLiteral("--state"), QStringLiteral("--no-wait"), g.program});
    ASSERT_TRUE(runner.waitForFinished(60000)) << g.program.toStdString();
    const QByteArray output = runner.readAllStandardOutput();
    EXPECT_EQ(output.toStdString(), expected.toStdString()) << g.program.toStdString();
    const bool failed = output.contains("failed=1");
    EXPECT_EQ(runner.exitCode(), failed ? 1 : 0) << g.program.toStdString();
  }
}

TEST(Golden, UnreadableFileOrBadArgumentsExitWithTwo) {
  const QStringList bad[] = {
      {QStringLiteral("/nonexistent/program.tlv")},
      {QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral(TELVARO_GOLDEN_DIR "/square.en.tlv")},
      {QStringLiteral("--panel"), QStringLiteral("800"), QStringLiteral(TELVARO_GOLDEN_DIR "/square.en.tlv")},
      {QStringLiteral("--bogus"), QStringLiteral(TELVARO_GOLDEN_DIR "/square.en.tlv")},
      {},
  };
  for (const QStringList& args : bad) {
    QProcess runner;
    runner.start(QStringLiteral(TELVARO_RUNNER), args);
    ASSERT_TRUE(runner.waitForFinished(60000));
    EXPECT_EQ(runner.exitCode(), 2) << args.join(u' ').toStdString();
    const QByteArray err = runner.readAllStandardError();
    EXPECT_TRUE(err.contains("telvaro-run:")) << err.toStdString();
    EXPECT_TRUE(runner.readAllStandardOutput().isEmpty());
  }
}

}  // namespace

namespace {

TEST(Golden, MelodyPlaysToItsEndIntoTheMidiLog) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile melody(dir.filePath(QStringLiteral("two.tlm")));
  ASSERT_TRUE(melody.open(QIODevice::WriteOnly));
  melody.write("60r700r764r6");  // at tempo 600: 10 ms note, 10 ms rest, 20 ms note
  melody.close();
  QFile program(dir.filePath(QStringLiteral("p.tlv")));
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.write("music two.tlm, 600\nforward 10\n");
  program.close();

  const QString log = dir.filePath(QStringLiteral("midi.log"));
  QProcess runner;
  runner.start(QStringLiteral(TELVARO_RUNNER), {QStringLiteral("--music-dir"), dir.path(), QStringLiteral("--midi-log"),
                                                log, program.fileName()});
  ASSERT_TRUE(runner.waitForFinished(60000));
  EXPECT_EQ(runner.exitCode(), 0);
  QFile logFile(log);
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  QStringList words;
  for (const QByteArray& line : logFile.readAll().split('\n'))
    if (!line.isEmpty()) words.append(QString::fromLatin1(line.split(' ').value(1)));
  EXPECT_EQ(words, (QStringList{"0x007F3C90", "0x007F3C80", "0x007F4090", "0x007F4080"}));
}

}  // namespace

namespace {

using telvaro::testing::FileBytes;
using telvaro::testing::SmallDisk;

struct RunResult {
  int exitCode;
  QByteArray err;
};

RunResult RunRunner(const QStringList& args) {
  QProcess runner;
  runner.start(QStringLiteral(TELVARO_RUNNER), args);
  // A runner that hangs fails here instead of stalling the suite.
  if (!runner.waitForFinished(30000)) {
    runner.kill();
    runner.waitForFinished();
    return {-1, "hung"};
  }
  return {runner.exitCode(), runner.readAllStandardError()};
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(RunnerFiles, EveryOutputOnAFullDiskExitsWithTwoAndKeepsTheOldFile) {
  SmallDisk disk;
  if (!disk.Real()) GTEST_SKIP() << "needs a small file system of its own, which only root may mount";
  QTemporaryDir dir;
  WriteFile(dir.filePath(QStringLiteral("a.tlm")), "60r700r7");
  const QString program = dir.filePath(QStringLiteral("p.tlv"));
  WriteFile(program, "music a.tlm, 600\npendown forward 50\n");
  const char* const options[] = {"--canvas", "--turtle", "--picture", "--midi-log"};
  auto outPath = [&](const char* option) { return disk.Path(QStringLiteral("out") + QString::fromLatin1(option)); };
  for (const char* option : options) WriteFile(outPath(option), "old");
  disk.Fill();
  for (const char* option : options) {
    const QString out = outPath(option);
    const RunResult r = RunRunner({QString::fromLatin1(option), out, QStringLiteral("--music-dir"), dir.path(),
                                   QStringLiteral("--midi-log"), disk.Path(QStringLiteral("out--midi-log")), program});
    EXPECT_EQ(r.exitCode, 2) << option;
    EXPECT_TRUE(r.err.contains("No space left on device")) << option << ": " << r.err.toStdString();
    EXPECT_EQ(FileBytes(out), QByteArray("old")) << option;
  }
}

TEST(RunnerFiles, ReadsOnlyARegularProgramAndWritesOnlyRegularFiles) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString program = dir.filePath(QStringLiteral("p.tlv"));
  WriteFile(program, "pendown forward 50\n");
  QStringList outputs{fifo, dir.path()};
  // A device node of our own: were the check missing, /dev/full itself would be replaced.
  const QString device = dir.filePath(QStringLiteral("full"));
  if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0) outputs.append(device);

  for (const QString& input : {QStringLiteral("/dev/zero"), fifo, dir.path()}) {
    const RunResult r = RunRunner({input});
    EXPECT_EQ(r.exitCode, 2) << input.toStdString();
    EXPECT_TRUE(r.err.contains("not a regular file")) << input.toStdString() << ": " << r.err.toStdString();
  }
  for (const QString& output : outputs) {
    for (const char* option : {"--canvas", "--picture"}) {
      const RunResult r = RunRunner({QString::fromLatin1(option), output, program});
      EXPECT_EQ(r.exitCode, 2) << option << " " << output.toStdString();
      EXPECT_TRUE(r.err.contains("not a regular file")) << r.err.toStdString();
      EXPECT_FALSE(QFileInfo(output).isFile()) << output.toStdString();
    }
  }
}

}  // namespace
