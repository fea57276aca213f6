// Runs every program in cases/ through telvaro-run and compares what it
// prints (messages, then the final state) with the .out file beside it. The
// UI language is the middle part of the name: square.en.tlv.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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
