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

// One program with the path of its expected output and the language code passed to --lang.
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
    // The name must have exactly three parts: square.en.tlv gives square, en and tlv. A name with
    // fewer or more dots is passed over without a failure.
    if (parts.size() != 3) continue;
    // For square.en.tlv the expected file is square.en.out in the same folder, and the language is
    // en.
    out.push_back({dir.filePath(name), dir.filePath(parts[0] + u'.' + parts[1] + QStringLiteral(".out")), parts[1]});
  }
  return out;
}

TEST(Golden, ProgramsPrintWhatTheyShould) {
  const std::vector<Golden> cases = Cases();
  // With no programs found the loop below would check nothing and still pass.
  ASSERT_FALSE(cases.empty());
  for (const Golden& g : cases) {
    QFile expectedFile(g.expected);
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly)) << g.expected.toStdString();
    const QByteArray expected = expectedFile.readAll();

    QProcess runner;
    runner.start(QStringLiteral(TELVARO_RUNNER),
                 {QStringLiteral("--lang"), g.language, QStringLiteral("--state"), QStringLiteral("--no-wait"), g.program});
    // QProcess goes on collecting output while it waits, so a long printout does not block the
    // runner on a full pipe.
    ASSERT_TRUE(runner.waitForFinished(60000)) << g.program.toStdString();
    const QByteArray output = runner.readAllStandardOutput();
    EXPECT_EQ(output.toStdString(), expected.toStdString()) << g.program.toStdString();
    // Every line but the state line is a message.
    const bool reported = output.count('\n') > 1 || output.contains("failed=1");
    // The expected status is derived from the output: the state line alone is one line end and
    // means 0, while a second line or failed=1 means 1.
    EXPECT_EQ(runner.exitCode(), reported ? 1 : 0) << g.program.toStdString();
  }
}

TEST(Golden, UnreadableFileOrBadArgumentsExitWithTwo) {
  // In turn: a missing file, an unknown language, a --panel value of 800, an unknown option, and
  // no arguments at all. The middle three name an existing golden program, so the refusal has to
  // come from the option.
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
    // The complaint goes to standard error under the runner's name, and standard output stays
    // empty, so a caller reading the output never takes an error for a result.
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
  // Closing writes out QFile's buffer. The runner is another process and could otherwise find the
  // file still empty.
  melody.close();
  QFile program(dir.filePath(QStringLiteral("p.tlv")));
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  // A statement follows the music, so the program's last statement is not the melody; the log must
  // nevertheless hold the release of the last note.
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
  // Just the second field of each log line, the MIDI message, is compared; the first field is left
  // out.
  for (const QByteArray& line : logFile.readAll().split('\n'))
    if (!line.isEmpty()) words.append(QString::fromLatin1(line.split(' ').value(1)));
  // Each value holds the MIDI status in its lowest byte, then the note, then the velocity: 90 is
  // note on, 80 note off, 3C is 60 and 40 is 64. The rests leave no message of their own, so two
  // notes give four lines.
  EXPECT_EQ(words, (QStringList{"0x007F3C90", "0x007F3C80", "0x007F4090", "0x007F4080"}));
}

// A program without music does not load the synthesizer's libraries; the
// first melody does. The dynamic loader's log names each library it loads.
TEST(Golden, FluidSynthIsLoadedOnlyWhenAMelodyPlays) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile melody(dir.filePath(QStringLiteral("one.tlm")));
  ASSERT_TRUE(melody.open(QIODevice::WriteOnly));
  melody.write("60r7");
  melody.close();
  const struct {
    const char* text;
    bool loads;
  } cases[] = {
      {"pendown forward 10\n", false},
      {"forward 10\nmusic one.tlm, 600\n", true},
  };
  for (const auto& c : cases) {
    QFile program(dir.filePath(QStringLiteral("p.tlv")));
    // Both cases use the same path, so the first program's text has to go before the second is
    // written.
    ASSERT_TRUE(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
    program.write(c.text);
    program.close();
    QProcess runner;
    // Starts from a copy of the current environment, so the runner keeps its usual settings, and
    // the added variable reaches the child alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    runner.setProcessEnvironment(environment);
    runner.start(QStringLiteral(TELVARO_RUNNER),
                 {QStringLiteral("--no-wait"), QStringLiteral("--music-dir"), dir.path(), program.fileName()});
    ASSERT_TRUE(runner.waitForFinished(60000)) << c.text;
    EXPECT_EQ(runner.exitCode(), 0) << c.text;
    // The loader writes its log to standard error by default, so the library's name turns up there
    // once it has been loaded.
    EXPECT_EQ(runner.readAllStandardError().contains("libfluidsynth.so"), c.loads) << c.text;
  }
}

}  // namespace

namespace {

using telvaro::testing::FileBytes;
using telvaro::testing::SmallDisk;

// Exit code and standard error of one run; a run that hangs gives -1 and "hung", which matches no
// expected status.
struct RunResult {
  int exitCode;
  QByteArray err;
};

RunResult RunRunner(const QStringList& args) {
  QProcess runner;
  runner.start(QStringLiteral(TELVARO_RUNNER), args);
  // A runner that hangs fails here instead of stalling the suite.
  if (!runner.waitForFinished(30000)) {
    // After the kill the second wait collects the ended process, so the QProcess is not destroyed
    // while its child still runs.
    runner.kill();
    runner.waitForFinished();
    return {-1, "hung"};
  }
  return {runner.exitCode(), runner.readAllStandardError()};
}

// Returns void because ASSERT_TRUE needs it. A failed open ends this helper but not the calling
// test, which goes on with the failure recorded. The file is flushed and closed when it goes out
// of scope.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(RunnerFiles, EveryOutputOnAFullDiskExitsWithTwoAndKeepsTheOldFile) {
  SmallDisk disk;
  if (!disk.Real()) GTEST_SKIP() << "needs a small file system of its own, which only root may mount";
  QTemporaryDir dir;
  // The melody and the program lie outside the small disk, so filling it affects the outputs and
  // not what the runner reads.
  WriteFile(dir.filePath(QStringLiteral("a.tlm")), "60r700r7");
  const QString program = dir.filePath(QStringLiteral("p.tlv"));
  WriteFile(program, "music a.tlm, 600\npendown forward 50\n");
  const char* const options[] = {"--canvas", "--turtle", "--picture", "--midi-log"};
  auto outPath = [&](const char* option) { return disk.Path(QStringLiteral("out") + QString::fromLatin1(option)); };
  // The old outputs must be written before Fill, while there is still room for them.
  for (const char* option : options) WriteFile(outPath(option), "old");
  disk.Fill();
  for (const char* option : options) {
    const QString out = outPath(option);
    // Each run gets a --midi-log, since the program plays music. In the row for that option it
    // appears twice, both times with the same path.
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
  // Joins the list when the node could be made, which normally takes root; otherwise the pipe and
  // the folder remain.
  if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0) outputs.append(device);

  // A runner that tried to read /dev/zero, or to open the pipe without a writer, would not finish,
  // and RunRunner would report -1 instead of 2.
  for (const QString& input : {QStringLiteral("/dev/zero"), fifo, dir.path()}) {
    const RunResult r = RunRunner({input});
    EXPECT_EQ(r.exitCode, 2) << input.toStdString();
    EXPECT_TRUE(r.err.contains("not a regular file")) << input.toStdString() << ": " << r.err.toStdString();
  }
  for (const QString& output : outputs) {
    for (const char* option : {"--canvas", "--picture"}) {
      // The program itself is a regular file here, so the refusal can be put down to the output
      // path.
      const RunResult r = RunRunner({QString::fromLatin1(option), output, program});
      EXPECT_EQ(r.exitCode, 2) << option << " " << output.toStdString();
      EXPECT_TRUE(r.err.contains("not a regular file")) << r.err.toStdString();
      EXPECT_FALSE(QFileInfo(output).isFile()) << output.toStdString();
    }
  }
}

}  // namespace

namespace {

// Encodes the text as UTF-16 with the low byte first, after the byte order mark FF FE. So ə,
// U+0259, becomes 59 02, and 𝄞, which takes two QChars, becomes the four bytes 34 D8 1E DD.
QByteArray Utf16File(const char* utf8) {
  const QString text = QString::fromUtf8(utf8);
  QByteArray bytes("\xFF\xFE");
  for (QChar c : text) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return bytes;
}

// Exit code and standard output of one run, where RunResult keeps standard error.
struct Printed {
  int exitCode;
  QByteArray out;
};

// Writes the program to a temporary file and passes its path after the options. A run over 30
// seconds gives -1 and no output. The folder is deleted on return, so a test that needs an output
// file must place it elsewhere.
Printed RunOn(const QByteArray& program, const QStringList& options) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p.tlv"));
  WriteFile(path, program);
  QProcess runner;
  runner.start(QStringLiteral(TELVARO_RUNNER), options + QStringList{path});
  if (!runner.waitForFinished(30000)) return {-1, {}};
  return {runner.exitCode(), runner.readAllStandardOutput()};
}

TEST(RunnerTrace, PrintsWhereEachStatementStartsInTheFile) {
  struct Row {
    QByteArray program;
    const char* printed;
  };
  // Places are line:column, counted from 1 in the text as written. In "forward 10 + 5   x" the x
  // stands in column 18, with each blank counted. In the UTF-16 row İRƏLİ is at column 16;
  // counting 𝄞 as two units would make it 17.
  const Row rows[] = {
      // Blanks that normalisation removes, several statements on a line.
      {"variable x\nforward 10 + 5   x = ( 3 * 4 )\n  right x left 1\n",
       "1:1 variable\n2:1 forward\n2:18 x\n3:3 right\n3:11 left\n"},
      // Blocks on several lines: each pass prints the same places again.
      {"repeat 2 [\n  forward 1\n  repeat 1 [right 2]\n]\npenup",
       "1:1 repeat\n2:3 forward\n3:3 repeat\n3:13 right\n2:3 forward\n3:3 repeat\n3:13 right\n5:1 penup\n"},
      // Quoted text with brackets and keywords; the messages keep their places.
      {"write \"[if] forward [\" forward 5 abc\nforward 1",
       "1:1 write\n1:24 forward\n1:34 abc\n\xE2\x80\xA2 \"abc\" is not written correctly\n"},
      {"forward -10 forward 1", "1:1 forward -10\n\xE2\x80\xA2 \"forward-10\" is not written correctly\n"},
      {"if (1 < 2)\n[forward 1] else [back 1]\nIf (1 > 2) [x] ELSE [right 1]",
       "1:1 if\n2:2 forward\n3:1 If\n3:22 right\n"},
      // UTF-16 with Azerbaijani and Cyrillic, and a character beyond
      // UTF-16's single units counting as one.
      {Utf16File("yaz \"𝄞 [əgər]\" İRƏLİ 5\r\n  вперед ( 2 + 3 )\r\nsağa 90"),
       "1:1 yaz\n1:16 İRƏLİ\n2:3 вперед\n3:1 sağa\n"},
      // CR LF and LF break lines alike.
      {"pendown\r\nrepeat 1 [forward 10\r\n  right 90]\r\n", "1:1 pendown\n2:1 repeat\n2:11 forward\n3:3 right\n"},
      {"pendown\nrepeat 1 [forward 10\n  right 90]\n", "1:1 pendown\n2:1 repeat\n2:11 forward\n3:3 right\n"},
  };
  for (const Row& r : rows) {
    const Printed p = RunOn(r.program, {QStringLiteral("--trace"), QStringLiteral("--lang"), QStringLiteral("en")});
    EXPECT_EQ(p.out.toStdString(), std::string(r.printed)) << r.program.toStdString();
    // The three bytes are the bullet that opens a message line, so a trace with a message must
    // exit with 1 and one without it with 0.
    EXPECT_EQ(p.exitCode, p.out.contains("\xE2\x80\xA2") ? 1 : 0) << r.program.toStdString();
  }
  // The state line stays last.
  const Printed p = RunOn("forward 1", {QStringLiteral("--trace"), QStringLiteral("--state")});
  // The turtle starts at 400, 300 facing up, so forward 1 leaves y at 299.
  EXPECT_TRUE(p.out.startsWith("1:1 forward\nx=400 y=299 ")) << p.out.toStdString();
}

TEST(RunnerExitStatus, AnyMessageIsOneAndOnlyACleanRunIsZero) {
  struct Row {
    QByteArray program;
    int exitCode;
  };
  const Row rows[] = {
      {"pendown forward 10 right 90\n", 0},
      {"", 0},
      // Messages that let the run go on are what a teacher must still see.
      {"forwrd 10\nforward 10", 1},
      {"repeat 2 [forward 10", 1},
      {"forward -100", 1},
      {"else [forward 10]", 1},
      // Messages that end the run.
      {"forward", 1},
      {"x = 1", 1},
      {"repeat 100 [forward 1]", 1},
  };
  for (const Row& r : rows) {
    // The limit of 50 statements is what ends the row that repeats 100 times; the other rows stay
    // far below it.
    const Printed p = RunOn(r.program, {QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--max-statements"),
                                        QStringLiteral("50")});
    EXPECT_EQ(p.exitCode, r.exitCode) << r.program.toStdString() << "\n" << p.out.toStdString();
    // Without --state or --trace a run that exits with 0 prints nothing, so output and status have
    // to agree.
    EXPECT_EQ(p.out.isEmpty(), r.exitCode == 0) << r.program.toStdString();
  }
}

// The time limit counts waits that --no-wait does not sleep, and is checked
// right after a wait as well as during a long stretch without one.
TEST(RunnerTimeLimit, StopsRightAfterTheWaitThatPassesItAndInABusyLoop) {
  struct Row {
    QByteArray program;
    const char* summary;
  };
  // The limit is 1000 ms. In the first row the wait of 3000 passes it as statement 2. In the
  // second 500 + 600 = 1100 passes it at statement 3. In the third 500 + 400 = 900 stays below,
  // and all four statements run. The last row has no waits, so real time must run out and its
  // count is left open.
  const Row rows[] = {
      {"forward 10 wait 3000 forward 10 wait 3000", "summary statements=2 milliseconds=3"},
      {"wait 500 forward 10 wait 600 forward 10", "summary statements=3 "},
      {"wait 500 forward 10 wait 400 forward 10", "summary statements=4 "},
      {"repeat 2000000000 [right 1]", "summary statements="},
  };
  for (const Row& r : rows) {
    const Printed p = RunOn(r.program, {QStringLiteral("--no-wait"), QStringLiteral("--summary"),
                                        QStringLiteral("--time-limit"), QStringLiteral("1")});
    EXPECT_TRUE(p.out.contains(r.summary)) << r.program.toStdString() << "\n" << p.out.toStdString();
    // The row with "wait 400" is the one that stays within the limit.
    const bool stopped = !r.program.contains("wait 400");
    EXPECT_EQ(p.out.contains(" limit=time\n"), stopped) << r.program.toStdString() << "\n" << p.out.toStdString();
  }
}

TEST(RunnerExitStatus, HelpNamesTheThreeStatuses) {
  const Printed p = RunOn("", {QStringLiteral("--help")});
  EXPECT_EQ(p.exitCode, 0);
  // The blanks after each digit are part of the match, so a change of layout in the help text
  // fails here as well.
  for (const char* status : {"0  the run reported no message", "1  the run reported a message or failed",
                             "2  the file cannot be read"})
    EXPECT_TRUE(p.out.contains(status)) << p.out.toStdString();
}

TEST(RunnerTranslate, PrintsTheProgramInTheOtherSpellingAndRunsNothing) {
  const QByteArray azerbaijani = Utf16File(
      "qələmiendir\r\ntəkrarla 4 [irəli 100 Sağa 90]\r\nƏGƏR (1 <= 2) [yaz \"irəli\"] əkshalda [geri 5]\r\n");
  // The input is UTF-16 and the result UTF-8. Line ends, blanks, capitals and the quoted "irəli"
  // stay as they were; only the command words change, so Sağa becomes Направо and ƏGƏR becomes
  // ЕСЛИ.
  const Printed russian = RunOn(azerbaijani, {QStringLiteral("--translate"), QStringLiteral("ru")});
  EXPECT_EQ(russian.exitCode, 0);
  EXPECT_EQ(russian.out.toStdString(),
            "пероопусти\r\nповтори 4 [вперед 100 Направо 90]\r\nЕСЛИ (1 <= 2) [пиши \"irəli\"] иначе [назад 5]\r\n");

  QTemporaryDir dir;
  QByteArray canvases[2];
  const QByteArray programs[2] = {azerbaijani, russian.out};
  // Runs the original and its translation, neither with a --lang, and keeps the picture each one
  // draws.
  for (int i = 0; i < 2; ++i) {
    const QString canvas = dir.filePath(QStringLiteral("c%1.png").arg(i));
    const Printed p = RunOn(programs[i], {QStringLiteral("--canvas"), canvas});
    EXPECT_EQ(p.exitCode, 0);
    canvases[i] = FileBytes(canvas);
  }
  // Two empty results would also be equal, so the comparison below needs at least one real
  // picture.
  EXPECT_FALSE(canvases[0].isEmpty());
  EXPECT_EQ(canvases[0], canvases[1]);

  // The text has no final line end, and the translation must not add one.
  EXPECT_EQ(RunOn("forward 1\nright 2", {QStringLiteral("--translate"), QStringLiteral("az")}).out,
            QByteArray("irəli 1\nsağa 2"));
  EXPECT_EQ(RunOn("forward 1", {QStringLiteral("--translate"), QStringLiteral("de")}).exitCode, 2);
}

TEST(RunnerHistory, PrintsEveryLineTextAndCleanWithItsStatementAndPlace) {
  // Statements: pendown, repeat, forward, right, forward, right, write,
  // clean, forward; the turns and the pen make no line of the history.
  const Printed p = RunOn("pendown\nrepeat 2 [forward 10 right 90]\n  write \"a\" clean\nforward 5",
                          {QStringLiteral("--history"), QStringLiteral("--state")});
  EXPECT_EQ(p.exitCode, 0);
  // The first number is the statement's place in the run: the second pass of the repeat gives 5 at
  // the same 2:11 as statement 3. Clean adds an entry of its own and leaves the earlier ones in
  // the list. The state line follows the history.
  EXPECT_TRUE(p.out.startsWith("3 2:11 line\n5 2:11 line\n7 3:3 text\n8 3:13 clean\n9 4:1 line\nx=")) << p.out.toStdString();

  const Printed help = RunOn("", {QStringLiteral("--help")});
  EXPECT_TRUE(help.out.contains("[--svg OUT.svg] [--history]")) << help.out.toStdString();
}

TEST(RunnerSvg, WritesTheWholeCanvasThroughTheCheckedWriter) {
  QTemporaryDir dir;
  const QString svg = dir.filePath(QStringLiteral("drawing.svg"));
  // From 400, 300 the first line goes up 100 to y 200 at width 1, then the second goes right 50 to
  // x 450 at width 4.
  const Printed p = RunOn("pendown forward 100 penwidth 4 right 90 forward 50", {QStringLiteral("--svg"), svg});
  EXPECT_EQ(p.exitCode, 0);
  const QByteArray written = FileBytes(svg);
  EXPECT_TRUE(written.startsWith("<?xml")) << written.toStdString();
  EXPECT_TRUE(written.contains("width=\"2000\" height=\"2000\" viewBox=\"0 0 2000 2000\"")) << written.toStdString();
  // One-pixel lines run through the pixels' centres, wider ones on the
  // canvas coordinates.
  EXPECT_TRUE(written.contains("stroke-width=\"1\" d=\"M400.5 300.5 L400.5 200.5\"")) << written.toStdString();
  // The width of 4 gets no half-pixel shift: the line starts at 400, 200, where the first one ends
  // at 400.5, 200.5.
  EXPECT_TRUE(written.contains("stroke-width=\"4\" d=\"M400 200 L450 200\"")) << written.toStdString();

  const QString program = dir.filePath(QStringLiteral("p.tlv"));
  WriteFile(program, "pendown forward 50\n");
  // RunRunner is used here because the reason is on standard error, which RunOn does not return.
  const RunResult folder = RunRunner({QStringLiteral("--svg"), dir.path(), program});
  EXPECT_EQ(folder.exitCode, 2);
  EXPECT_TRUE(folder.err.contains("not a regular file")) << folder.err.toStdString();
}

}  // namespace
