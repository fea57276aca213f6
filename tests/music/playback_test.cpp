/*
 * Plays melody files through a WorkerMusicPort into a recording sink and checks the words sent and
 * their spacing. Play hands the melody to a worker, so a test calls WaitUntilFinished or Stop
 * before it compares the final messages. The fixture writes the melodies into a temporary folder
 * that the ports read from. Other tests cover cutting a melody off, malformed or missing files and
 * the search through several folders.
 */
#include "music/playback.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "music/melody.h"

#include "recording.h"

namespace telvaro {
namespace {

using testing::Clock;
using testing::ExpectSpacing;
using testing::MillisecondsSince;
using testing::Words;

// Velocity 127 is fixed in the third byte and the note is shifted into the second: On(60) is
// 0x007F3C90. The shift binds tighter than the bitwise or.
constexpr quint32 On(int note) { return 0x007F0090u | quint32(note) << 8; }
constexpr quint32 Off(int note) { return 0x007F0080u | quint32(note) << 8; }


// Waits until the sink has `count` messages, at most two seconds.
bool AwaitMessages(const RecordingMidiSink& sink, std::size_t count) {
  // The deadline keeps a worker that never sends from hanging the test run.
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (sink.Events().size() < count) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Playback : public ::testing::Test {
 protected:
  // The QFile closes as it goes out of scope, so the bytes are on disk before the caller passes
  // the returned path to Play.
  QString Melody(const QString& name, const QByteArray& bytes) {
    const QString path = port_.MelodyPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // A fresh sink and port for each call keep the words of one melody apart from those of the next.
  // The path comes from port_, but both ports use the same folder.
  std::vector<quint32> PlayToTheEnd(const QByteArray& bytes, int tempo) {
    RecordingMidiSink sink;
    WorkerMusicPort port(dir_.path(), sink);
    port.Play(Melody(QStringLiteral("m.tlm"), bytes), tempo);
    port.WaitUntilFinished();
    return Words(sink);
  }

  // Declaration order matters: port_ is built from the other two and destroyed first, so its sink
  // and folder outlive it.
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
  // The 200 ms before On(64) is the rest 00r4, which sends no message of its own.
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
  // Without this wait the second Play could end the first melody before its note-on was sent, and
  // On(60) would be missing below.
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
  // Comparing this copy with the sink 100 ms later shows that no message arrives after Stop has
  // returned.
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
  // Groups are read at fixed steps of four characters. In "60r861r962r7" codes 8 and 9 are skipped
  // and the third group still plays, but the two characters of an inner line break shift what
  // follows, so "62r7" is lost.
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
    // The limit shows that a skipped group or a tempo of zero does not turn into a long wait.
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
  // A name that climbs out of the folder gets an empty path, and the empty path above plays
  // nothing.
  EXPECT_TRUE(port_.MelodyPath(QStringLiteral("../a.tlm")).isEmpty());
}

TEST_F(Playback, MelodiesOfTheReadOnlyFoldersPlayWhenTheWritableOneLacksThem) {
  QTemporaryDir shipped;
  QFile file(shipped.filePath(QStringLiteral("Twinkle.tlm")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("60r7");
  // Closing flushes the bytes, as this QFile lives until the end of the test and the port reads
  // the file before then.
  file.close();
  Melody(QStringLiteral("Mine.tlm"), "64r7");
  WorkerMusicPort port(MusicFolders(dir_.path(), {shipped.path()}), sink_);
  port.Play(port.MelodyPath(QStringLiteral("Twinkle.tlm")), 600);
  port.WaitUntilFinished();
  port.Play(port.MelodyPath(QStringLiteral("Mine.tlm")), 600);
  port.WaitUntilFinished();
  EXPECT_EQ(Words(sink_), (std::vector<quint32>{On(60), Off(60), On(64), Off(64)}));
  // With several folders, Folder still names the writable one.
  EXPECT_EQ(port.Folder(), dir_.path());
}

}  // namespace
}  // namespace telvaro
