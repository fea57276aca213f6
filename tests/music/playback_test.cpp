#include "music/playback.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "music/melody.h"
#include "music/runner_music.h"

#include "recording.h"

namespace telvaro {
namespace {

using testing::Clock;
using testing::MillisecondsSince;
using testing::Words;

// A wait may end late when the machine is busy, never early. Spacing is
// checked tightly from below (1 ms for whole-millisecond time stamps) and
// with room for a late wake-up from above.
constexpr qint64 kEarlyMs = 1;
constexpr qint64 kLateMs = 40;

void ExpectSpacing(qint64 from, qint64 to, qint64 expected) {
  EXPECT_GE(to - from, expected - kEarlyMs);
  EXPECT_LE(to - from, expected + kLateMs);
}

constexpr quint32 On(int note) { return 0x007F0090u | quint32(note) << 8; }
constexpr quint32 Off(int note) { return 0x007F0080u | quint32(note) << 8; }


// Waits until the sink has `count` messages, at most two seconds.
bool AwaitMessages(const RecordingMidiSink& sink, std::size_t count) {
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (sink.Events().size() < count) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Playback : public ::testing::Test {
 protected:
  QString Melody(const QString& name, const QByteArray& bytes) {
    const QString path = port_.MelodyPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  std::vector<quint32> PlayToTheEnd(const QByteArray& bytes, int tempo) {
    RecordingMidiSink sink;
    WorkerMusicPort port(dir_.path(), sink);
    port.Play(Melody(QStringLiteral("m.tlm"), bytes), tempo);
    port.WaitUntilFinished();
    return Words(sink);
  }

  QTemporaryDir dir_;
  RecordingMidiSink sink_;
  WorkerMusicPort port_{dir_.path(), sink_};
};

TEST_F(Playback, NotesAndRestsKeepTheirSpacing) {
  // At tempo 120 a quarter lasts 200 ms, an eighth 100 and a sixteenth 50.
  port_.Play(Melody(QStringLiteral("a.tlm"), "60r462r600r464r7"), 120);
  port_.WaitUntilFinished();
  const auto events = sink_.Events();
  // Each message and the time since the one before it.
  const std::pair<quint32, qint64> expected[] = {
      {On(60), 0}, {Off(60), 200}, {On(62), 0}, {Off(62), 100}, {On(64), 200}, {Off(64), 50},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].word, expected[i].first) << i;
    if (i > 0) ExpectSpacing(events[i - 1].milliseconds, events[i].milliseconds, expected[i].second);
  }
}

TEST_F(Playback, TempoOneHundredTwentyGivesQuartersOfTwoHundredMilliseconds) {
  port_.Play(Melody(QStringLiteral("a.tlm"), "67r4"), 120);
  port_.WaitUntilFinished();
  const auto events = sink_.Events();
  ASSERT_EQ(Words(sink_), (std::vector<quint32>{On(67), Off(67)}));
  ExpectSpacing(events[0].milliseconds, events[1].milliseconds, 200);
}

TEST_F(Playback, SecondMelodyEndsTheFirstAtOnce) {
  port_.Play(Melody(QStringLiteral("long.tlm"), "60r060r060r0"), 60);
  ASSERT_TRUE(AwaitMessages(sink_, 1));
  const auto start = Clock::now();
  port_.Play(Melody(QStringLiteral("short.tlm"), "64r7"), 600);
  EXPECT_LT(MillisecondsSince(start), 500);  // far less than the 1600 ms note
  port_.WaitUntilFinished();
  // The cut note keeps no note-off; the second melody starts from its start.
  EXPECT_EQ(Words(sink_), (std::vector<quint32>{On(60), On(64), Off(64)}));
}

TEST_F(Playback, StopSilencesTheWorkerForGood) {
  port_.Play(Melody(QStringLiteral("long.tlm"), "60r062r0"), 60);
  ASSERT_TRUE(AwaitMessages(sink_, 1));
  const auto start = Clock::now();
  port_.Stop();
  EXPECT_LT(MillisecondsSince(start), 500);
  const std::vector<quint32> atStop = Words(sink_);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Words(sink_), atStop);
  EXPECT_EQ(atStop, std::vector<quint32>{On(60)});
  port_.Stop();  // a second stop, and one after the end, do nothing
  port_.WaitUntilFinished();
  EXPECT_EQ(Words(sink_), atStop);
}

TEST_F(Playback, StopWithoutAMelodyDoesNothing) {
  port_.Stop();
  port_.WaitUntilFinished();
  EXPECT_TRUE(sink_.Events().empty());
}

TEST_F(Playback, TrailingLineBreakPlaysLikeNone) {
  const auto plain = PlayToTheEnd("60r762r7", 600);
  EXPECT_EQ(plain, (std::vector<quint32>{On(60), Off(60), On(62), Off(62)}));
  EXPECT_EQ(PlayToTheEnd("60r762r7\r\n", 600), plain);
  EXPECT_EQ(PlayToTheEnd("60r762r7\n", 600), plain);
}

struct BadCase {
  const char* name;
  QByteArray bytes;
  int tempo;
  std::vector<quint32> words;
};

TEST_F(Playback, BadMelodiesEndQuietlyOrSkipTheBadGroup) {
  const BadCase cases[] = {
      {"empty file", "", 600, {}},
      {"blanks only", " \r\n ", 600, {}},
      {"length not a multiple of 4", "60r762", 600, {On(60), Off(60)}},
      {"letters in place of digits", "6xr4ABr460rx60r7", 600, {On(60), Off(60)}},
      {"durations 8 and 9", "60r861r962r7", 600, {On(62), Off(62)}},
      {"tempo 0", "60r7", 0, {}},
      {"negative tempo", "60r7", -120, {}},
      {"line break inside", "60r7\r\n62r7", 600, {On(60), Off(60)}},
  };
  for (const BadCase& c : cases) {
    const auto start = Clock::now();
    EXPECT_EQ(PlayToTheEnd(c.bytes, c.tempo), c.words) << c.name;
    EXPECT_LT(MillisecondsSince(start), 1000) << c.name;
  }
}

TEST_F(Playback, UnreadableFilesPlayNothing) {
  port_.Play(port_.MelodyPath(QStringLiteral("missing.tlm")), 120);
  port_.WaitUntilFinished();
  port_.Play(QString(), 120);
  port_.WaitUntilFinished();
  WorkerMusicPort noFolder(dir_.filePath(QStringLiteral("no/such/folder")), sink_);
  noFolder.Play(noFolder.MelodyPath(QStringLiteral("a.tlm")), 120);
  noFolder.WaitUntilFinished();
  EXPECT_TRUE(sink_.Events().empty());
  EXPECT_TRUE(port_.MelodyPath(QStringLiteral("../a.tlm")).isEmpty());
}

class RunnerMusicTest : public ::testing::Test {
 protected:
  void WriteMelody(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QStringList LogLines() const {
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<no log>")};
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  static QString Word(const QString& line) { return line.section(QLatin1Char(' '), 1); }

  QTemporaryDir dir_;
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
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = Clock::now();
  EXPECT_TRUE(music.Finish(false, nullptr));
  EXPECT_LT(MillisecondsSince(start), 500);
  const QStringList lines = LogLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(Word(lines[0]), QStringLiteral("0x007F3C90"));
}

TEST_F(RunnerMusicTest, UnwritableLogIsReported) {
  RunnerMusic music(dir_.path(), dir_.filePath(QStringLiteral("missing/midi.log")));
  EXPECT_FALSE(music.Finish(true, nullptr));
}

}  // namespace
}  // namespace telvaro
