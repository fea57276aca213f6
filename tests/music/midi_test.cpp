/*
 * Sends MIDI messages through a RecordingMidiSink, which stands in for a real device, and compares
 * what arrives. The sink keeps message words, millisecond stamps and volume words, so packing,
 * sending, timing and the text log can be checked from one object. SoundNote builds on the send
 * helpers and waits between note-on and note-off, and a StopSignal raised from another thread cuts
 * that wait short.
 */
#include "music/midi.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "recording.h"

namespace telvaro {
namespace {

using testing::Clock;
using testing::MillisecondsSince;
using testing::Words;


// Status sits in the lowest byte, the first data byte in bits 8 to 15 and the second in bits 16 to
// 23. Note 60 is 0x3C and 127 is 0x7F, hence 0x007F3C90.
TEST(Midi, ShortMessagesPackStatusAndDataBytes) {
  EXPECT_EQ(MidiShortMessage(0x90, 60, 127), 0x007F3C90u);
  EXPECT_EQ(MidiShortMessage(0x80, 83, 127), 0x007F5380u);
  EXPECT_EQ(MidiShortMessage(0xC0, 0, 0), 0x000000C0u);
  // Only the low 8 bits of each part count; nothing spills into the next byte.
  EXPECT_EQ(MidiShortMessage(0x90, 0x13C, 0x17F), 0x007F3C90u);
}

TEST(Midi, SendersUseChannelOneAndFullVelocityWhereAsked) {
  RecordingMidiSink sink;
  SendProgramChange(sink, 0);
  SendNoteOn(sink, 60, kFullVelocity);
  SendNoteOff(sink, 60, kFullVelocity);
  EXPECT_EQ(Words(sink), (std::vector<quint32>{0xC0u, 0x007F3C90u, 0x007F3C80u}));
}

TEST(Midi, VolumeWordForTheEditorsBar) {
  // The same 16-bit level fills both halves, rounded to nearest: 25 of 100 gives 16383.75, so
  // 0x4000. Positions outside the bar are clamped to its ends.
  const std::pair<int, quint32> cases[] = {
      {0, 0x00000000u},   {25, 0x40004000u},  {50, 0x80008000u},
      {75, 0xBFFFBFFFu},  {100, 0xFFFFFFFFu}, {150, 0xFFFFFFFFu}, {-5, 0x00000000u},
  };
  for (const auto& [position, word] : cases) {
    EXPECT_EQ(VolumeWordForBar(position, 100), word) << position;
  }
  EXPECT_EQ(VolumeWordForBar(50, 0), 0u);
}

TEST(Midi, OpeningTurnsTheVolumeFullUp) {
  RecordingMidiSink sink;
  OpenMidiOutput(sink);
  SetMidiVolume(sink, 0x80008000u);
  EXPECT_TRUE(sink.Opened());
  EXPECT_EQ(sink.Volumes(), (std::vector<quint32>{0xFFFFFFFFu, 0x80008000u}));
  EXPECT_TRUE(sink.Events().empty());
}

TEST(Midi, SoundNoteFramesTheWaitWithNoteOnAndOff) {
  RecordingMidiSink sink;
  EXPECT_TRUE(SoundNote(sink, 64, 30));
  const auto events = sink.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].word, 0x007F4090u);
  EXPECT_EQ(events[1].word, 0x007F4080u);
  // There is no upper bound, because a busy machine may wake the thread late.
  EXPECT_GE(events[1].milliseconds - events[0].milliseconds, 29);
}

TEST(Midi, RestSendsNothingButWaits) {
  RecordingMidiSink sink;
  StopSignal stop;
  const auto start = Clock::now();
  // Note 0 is a rest: it takes its full time and still returns true.
  EXPECT_TRUE(SoundNote(sink, 0, 40, &stop));
  EXPECT_GE(MillisecondsSince(start), 39);
  EXPECT_TRUE(sink.Events().empty());
}

TEST(Midi, StopEndsTheWaitAndLeavesTheNoteSounding) {
  RecordingMidiSink sink;
  StopSignal stop;
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stop.Raise();
  });
  const auto start = Clock::now();
  EXPECT_FALSE(SoundNote(sink, 60, 5000, &stop));
  EXPECT_LT(MillisecondsSince(start), 2000);
  // The join must be reached on each path, since destroying a joinable std::thread ends the
  // program. That is why the checks above are EXPECT and not ASSERT.
  stopper.join();
  EXPECT_EQ(Words(sink), std::vector<quint32>{0x007F3C90u});

  // Raised before the wait: no wait at all; Reset arms the signal again.
  EXPECT_FALSE(stop.WaitFor(5000));
  stop.Reset();
  EXPECT_TRUE(stop.WaitFor(1));
  EXPECT_TRUE(stop.WaitFor(-10));
}

TEST(Midi, LogHasOneLinePerMessage) {
  RecordingMidiSink sink;
  SendNoteOn(sink, 60, kFullVelocity);
  SendNoteOff(sink, 60, kFullVelocity);
  const QStringList lines = sink.LogText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  const auto events = sink.Events();
  EXPECT_EQ(lines[0], QStringLiteral("%1 0x007F3C90").arg(events[0].milliseconds));
  EXPECT_EQ(lines[1], QStringLiteral("%1 0x007F3C80").arg(events[1].milliseconds));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("midi.log"));
  ASSERT_TRUE(sink.WriteLog(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(file.readAll()), sink.LogText());
  // WriteLog reports false for a folder that does not exist.
  EXPECT_FALSE(sink.WriteLog(dir.filePath(QStringLiteral("missing/midi.log"))));
}

}  // namespace
}  // namespace telvaro
