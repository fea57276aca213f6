/*
 * Plays short melodies through RunnerMusic and checks the log of MIDI messages it leaves. A test
 * writes a melody into a temporary folder, turns its name into a path with MelodyPath, hands that
 * to Play and ends with Finish, whose first argument chooses between waiting for the melody and
 * cutting it off. The log is read after Finish, whose result also tells whether the log could be
 * written.
 */
#include "runner/runner_music.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "music/recording.h"

namespace telvaro {
namespace {

using testing::Clock;
using testing::ExpectSpacing;
using testing::MillisecondsSince;

class RunnerMusicTest : public ::testing::Test {
 protected:
  void WriteMelody(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // An unreadable log gives one marker line, so an empty list means that the log exists and holds
  // nothing.
  QStringList LogLines() const {
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<no log>")};
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // A log line is a time, a blank and the message; this drops the time, which differs from run to
  // run.
  static QString Word(const QString& line) { return line.section(QLatin1Char(' '), 1); }

  QTemporaryDir dir_;
  // Must stay below dir_: members are initialised in the order they are declared, and this one
  // asks dir_ for its path.
  QString log_ = dir_.filePath(QStringLiteral("midi.log"));
};

TEST_F(RunnerMusicTest, WaitsForTheMelodyAndLogsEveryMessage) {
  WriteMelody(QStringLiteral("Song.tlm"), "60r700r762r7");  // 50 ms each at 120
  {
    RunnerMusic music(dir_.path(), log_);
    EXPECT_EQ(music.Folder(), dir_.path());
    EXPECT_TRUE(music.MelodyPath(QStringLiteral("../Song.tlm")).isEmpty());
    music.Play(music.MelodyPath(QStringLiteral("Song.tlm")), 120);
    EXPECT_TRUE(music.Finish(true, nullptr));
  }
  const QStringList lines = LogLines();
  ASSERT_EQ(lines.size(), 4);
  // The lowest byte is the MIDI status, 90 for note-on and 80 for note-off; next comes the note,
  // 3C being 60 and 3E being 62.
  EXPECT_EQ(Word(lines[0]), QStringLiteral("0x007F3C90"));
  EXPECT_EQ(Word(lines[1]), QStringLiteral("0x007F3C80"));
  EXPECT_EQ(Word(lines[2]), QStringLiteral("0x007F3E90"));
  EXPECT_EQ(Word(lines[3]), QStringLiteral("0x007F3E80"));
  // A rest of 50 ms lies between the first note-off and the second note-on.
  ExpectSpacing(lines[1].section(QLatin1Char(' '), 0, 0).toLongLong(),
                lines[2].section(QLatin1Char(' '), 0, 0).toLongLong(), 50);
}

TEST_F(RunnerMusicTest, NoWaitCutsTheMelodyOff) {
  WriteMelody(QStringLiteral("Long.tlm"), "60r060r0");
  RunnerMusic music(dir_.path(), log_);
  music.Play(music.MelodyPath(QStringLiteral("Long.tlm")), 60);
  // Gives the first note time to start, so that Finish has something to cut off.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = Clock::now();
  EXPECT_TRUE(music.Finish(false, nullptr));
  EXPECT_LT(MillisecondsSince(start), 500);
  const QStringList lines = LogLines();
  // Just the first note-on: neither its note-off nor the second note may reach the log.
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(Word(lines[0]), QStringLiteral("0x007F3C90"));
}

// The runner's music statement asks MelodyPath and plays what it names; a
// link there must not lead it to a file outside the folder.
TEST_F(RunnerMusicTest, AMelodyBehindALinkIsNeitherFoundNorPlayed) {
  const QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath(QStringLiteral("Other.tlm"));
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("60r7");
  }
  ASSERT_TRUE(QFile::link(target, dir_.filePath(QStringLiteral("Song.tlm"))));
  {
    RunnerMusic music(dir_.path(), log_);
    const QString path = music.MelodyPath(QStringLiteral("Song.tlm"));
    EXPECT_FALSE(MelodyFileExists(path));
    music.Play(path, 120);
    // A melody that cannot be found is no failure of the log, so Finish still reports success.
    EXPECT_TRUE(music.Finish(true, nullptr));
  }
  EXPECT_EQ(LogLines(), QStringList());
}

TEST_F(RunnerMusicTest, UnwritableLogIsReported) {
  // The folder "missing" is never made, so the log cannot be created; nothing is played, and
  // Finish still has to report it.
  RunnerMusic music(dir_.path(), dir_.filePath(QStringLiteral("missing/midi.log")));
  EXPECT_FALSE(music.Finish(true, nullptr));
}

}  // namespace
}  // namespace telvaro
