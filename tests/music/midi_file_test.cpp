#include "music/midi_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace telvaro {
namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

QByteArray Header() { return Hex("4d546864 00000006 0000 0001 01e0"); }

// The file around track events that follow the tempo and the program change.
QByteArray FileWithEvents(const char* tempo, const QByteArray& events) {
  const QByteArray track = Hex("00 ff5103") + Hex(tempo) + Hex("00 c000") + events + Hex("ff2f00");
  QByteArray length(4, '\0');
  for (int i = 0; i < 4; ++i) length[3 - i] = char((track.size() >> (8 * i)) & 0xFF);
  return Header() + "MTrk" + length + track;
}

TEST(MidiFile, TwoNotesWithARestBetween) {
  // A quarter of C4, a half rest, an eighth of D4 at tempo 120: a quarter of
  // 200 ms is 200000 microseconds, and the rest's 960 ticks become the
  // second note's delta time.
  const QByteArray expected = Hex(
      "4d546864 00000006 0000 0001 01e0"
      "4d54726b 00000021"
      "00 ff5103 030d40"
      "00 c000"
      "00 903c7f"
      "8360 803c7f"
      "8740 903e7f"
      "8170 803e7f"
      "00 ff2f00");
  EXPECT_EQ(MelodyToMidiFile(QStringLiteral("60r400r262r6"), 120).toHex(' '), expected.toHex(' '));
}

TEST(MidiFile, EveryNoteValueHasItsTicks) {
  struct Case {
    const char* group;
    const char* lengthInTicks;  // as a delta time
  };
  const Case cases[] = {
      {"48r0", "8f00"},  // 1920
      {"48r1", "8b20"},  // 1440
      {"48r2", "8740"},  // 960
      {"48r3", "8550"},  // 720
      {"48r4", "8360"},  // 480
      {"48r5", "8268"},  // 360
      {"48r6", "8170"},  // 240
      {"48r7", "78"},    // 120
  };
  for (const Case& c : cases) {
    const QByteArray events = Hex("00 90307f") + Hex(c.lengthInTicks) + Hex("80307f 00");
    EXPECT_EQ(MelodyToMidiFile(QLatin1String(c.group), 120).toHex(' '),
              FileWithEvents("030d40", events).toHex(' '))
        << c.group;
  }
}

TEST(MidiFile, TempoEventMatchesTheEditorsSpeed) {
  struct Case {
    int tempo;
    const char* microsecondsPerQuarter;
  };
  const Case cases[] = {
      {60, "061a80"},   // 400 ms, the rate bar's slowest
      {120, "030d40"},  // 200 ms
      {160, "0249f0"},  // 150 ms
      {240, "0186a0"},  // 100 ms, the fastest
      {7, "3450db"},    // 3428571.4 rounds down
      {2, "b71b00"},    // 12 s, the slowest the event holds
      {1, "b71b00"},
      {0, "b71b00"},
      {-5, "b71b00"},
      {2147483647, "000001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MelodyToMidiFile(QString(), c.tempo).toHex(' '),
              FileWithEvents(c.microsecondsPerQuarter, Hex("00")).toHex(' '))
        << c.tempo;
  }
}

TEST(MidiFile, RestsAndBadGroupsBetweenNotes) {
  // Leading and closing rests keep their time; a group with a bad note or
  // duration character and a trailing part group are left out, as the
  // playback worker leaves them out.
  const QByteArray events = Hex(
      "8f00 90487f 8360 80487f"  // a whole rest, then a quarter of C5
      "00 904d7f 78 804d7f"      // after xxr4 and 50r9: a sixteenth of F5
      "8740");                   // the closing half rest
  EXPECT_EQ(MelodyToMidiFile(QStringLiteral("00r072r4xxr450r977r700r26"), 120).toHex(' '),
            FileWithEvents("030d40", events).toHex(' '));
}

TEST(MidiFile, LongRestsNeedLongerDeltaTimes) {
  // Nine whole rests: 17280 ticks take three bytes.
  EXPECT_EQ(MelodyToMidiFile(QStringLiteral("00r0").repeated(9) + QStringLiteral("60r7"), 120).toHex(' '),
            FileWithEvents("030d40", Hex("818700 903c7f 78 803c7f 00")).toHex(' '));
  // 140000 whole rests are more ticks than one delta time holds (0x0FFFFFFF):
  // the rest goes on after an empty text event.
  // 268800000 - 268435455 = 364545 ticks remain.
  EXPECT_EQ(MelodyToMidiFile(QStringLiteral("00r0").repeated(140000), 120).toHex(' '),
            FileWithEvents("030d40", Hex("ffffff7f ff0100 96a001")).toHex(' '));
}

TEST(MidiFile, WritesTheBytesAndReportsFailure) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("Ode.mid"));
  QString error;
  ASSERT_TRUE(WriteMidiFile(path, QStringLiteral("48r450r452r4"), 120, &error)) << error.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), MelodyToMidiFile(QStringLiteral("48r450r452r4"), 120));

  error.clear();
  EXPECT_FALSE(WriteMidiFile(dir.filePath(QStringLiteral("missing/Ode.mid")), QStringLiteral("48r4"), 120, &error));
  EXPECT_FALSE(error.isEmpty());
}

// A Python interpreter that has mido, or nothing.
QString PythonWithMido() {
  QStringList candidates{QStringLiteral("/usr/bin/python3")};
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (!onPath.isEmpty()) candidates << onPath;
  for (const QString& python : candidates) {
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import mido")});
    if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
      return python;
  }
  return {};
}

// Lists what mido reads: the file's layout, tempo and program, then each
// note as "note <number> <start tick> <length in ticks>", then the track's
// end tick and the playing time in milliseconds.
constexpr char kMidoListing[] = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('file', f.type, f.ticks_per_beat, len(f.tracks))
now, started = 0, {}
for m in f.tracks[0]:
    now += m.time
    if m.type == 'set_tempo':
        print('tempo', m.tempo)
    elif m.type == 'program_change':
        print('program', m.channel, m.program)
    elif m.type == 'note_on' and m.velocity > 0:
        started[m.note] = now
    elif m.type in ('note_off', 'note_on'):
        print('note', m.note, started[m.note], now - started.pop(m.note))
print('end', now)
print('ms', round(f.length * 1000))
)";

TEST(MidiFile, ARealReaderSeesTheNotesAndLengths) {
  const QString python = PythonWithMido();
  if (python.isEmpty()) GTEST_SKIP() << "python3 with mido (python3-mido) is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("Song.mid"));
  QString error;
  // Q W E as quarters, a dotted half rest, then B5 dotted quarter and C4
  // dotted eighth, a sixteenth rest at the end; at the rate bar's 120.
  ASSERT_TRUE(WriteMidiFile(path, QStringLiteral("48r450r452r400r183r360r500r7"), 120, &error))
      << error.toStdString();

  QProcess reader;
  reader.start(python, {QStringLiteral("-c"), QLatin1String(kMidoListing), path});
  ASSERT_TRUE(reader.waitForFinished(30000));
  ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  const QString listing = QString::fromUtf8(reader.readAllStandardOutput());
  // 200 + 200 + 200 + 600 + 300 + 150 + 50 ms, as the editor plays them.
  EXPECT_EQ(listing.toStdString(),
            "file 0 480 1\n"
            "tempo 200000\n"
            "program 0 0\n"
            "note 48 0 480\n"
            "note 50 480 480\n"
            "note 52 960 480\n"
            "note 83 2880 720\n"
            "note 60 3600 360\n"
            "end 4080\n"
            "ms 1700\n");
}

}  // namespace
}  // namespace telvaro
