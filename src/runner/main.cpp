// telvaro-run: runs a program file without a window and writes what it drew.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "files/checked_file.h"
#include "interpreter/engine_host.h"
#include "interpreter/interpreter.h"
#include "interpreter/program_file.h"
#include "interpreter/text_positions.h"
#include "interpreter/translate.h"
#include "report/class_report.h"
#include "report/ink.h"
#include "runner/runner_music.h"
#include "turtle/drawing_record.h"
#include "turtle/jpeg_export.h"
#include "turtle/png_export.h"
#include "turtle/svg_export.h"
#include "turtle/turtle.h"

namespace {

using namespace telvaro;

// A script tells a clean run from one a teacher has to look at: any message
// at all, even one that did not end the run (a misspelt word), is 1.
constexpr int kExitMessages = 1;
constexpr int kExitUsage = 2;

// The languages' codes in the order of the language table: "az|ru|en",
// "az, ru or en".
QString LanguageCodes(QLatin1StringView separator, QLatin1StringView lastSeparator) {
  QString codes;
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    if (i > 0) codes += i + 1 == kLanguageCount ? lastSeparator : separator;
    codes += QLatin1StringView(kLanguageTable[i].code);
  }
  return codes;
}

QString Usage() {
  return QStringLiteral(
             "usage: telvaro-run [--lang %1] [--panel WxH] [--canvas OUT.png] [--picture OUT.jpg] "
             "[--turtle OUT.png] [--state] [--no-wait] [--max-statements N] [--music-dir DIR] [--midi-log FILE] "
             "[--trace] [--time-limit S] [--silent] [--ink OUT.png] [--summary] [--svg OUT.svg] [--history] "
             "PROGRAM.tlv\n"
             "       telvaro-run --class FOLDER --report OUT [--model MODEL.tlv] [--lang %1] [--jobs N] "
             "[--time-limit S] [--max-statements N]\n"
             "       telvaro-run --translate %1 PROGRAM.tlv\n"
             "       telvaro-run --help")
      .arg(LanguageCodes(QLatin1StringView("|"), QLatin1StringView("|")));
}

struct Options {
  Language language = Language::Azerbaijani;
  QSize panel{800, 600};
  QString canvasPath, picturePath, turtlePath, programPath, musicDir, midiLogPath;
  bool state = false;
  bool noWait = false;
  bool trace = false;
  std::optional<Language> translateTo;
  quint64 maxStatements = 0;
  // Seconds; 0 sets no limit.
  double timeLimit = 0;
  bool silent = false;
  QString inkPath;
  bool summary = false;
  QString svgPath;
  bool history = false;
  // --class: the class's folder, the report's folder, the model program
  // and how many programs run at once.
  QString classFolder, reportFolder, model;
  int jobs = 0;
  bool timeLimitGiven = false, maxStatementsGiven = false;
};

void PrintUtf8(QStringView text) {
  const QByteArray utf8 = text.toUtf8();
  std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
}

// Where the text holds surrogate pairs: the positions of the pairs' second
// halves, in order. A column in characters is then the column in UTF-16 code
// units less the pairs before it on its line, found by a binary search, so a
// trace costs the same per statement on a line of any length.
class CharacterColumns {
 public:
  explicit CharacterColumns(QStringView text) {
    for (qsizetype i = 1; i < text.size(); ++i)
      if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) pairEnds_.push_back(i);
  }
  // A line break is no surrogate, so the pairs from the line's start are
  // the line's own.
  qsizetype Column(qsizetype lineStart, qsizetype codeUnits) const {
    return codeUnits - (std::lower_bound(pairEnds_.begin(), pairEnds_.end(), lineStart + codeUnits) -
                        std::lower_bound(pairEnds_.begin(), pairEnds_.end(), lineStart));
  }

 private:
  std::vector<qsizetype> pairEnds_;
};

// Where a character of the program text stands in the program file's text:
// "LINE:COLUMN", counted from 1 in characters.
class SourcePlaces {
 public:
  explicit SourcePlaces(const QString& text) : code_(text), lines_(LineIndex::OfText(text)), columns_(text) {}
  const QString& Code() const { return code_; }
  qsizetype LineStart(int line) const { return lines_.LineStart(line); }
  QByteArray Place(const SourceRange& first) const {
    return QByteArray::number(first.line + 1) + ':' +
           QByteArray::number(columns_.Column(lines_.LineStart(first.line), first.columnBegin) + 1);
  }

 private:
  QString code_;
  LineIndex lines_;
  CharacterColumns columns_;
};

class RunnerHost : public EngineHost {
 public:
  RunnerHost(Language language, bool noWait, MusicPort& music) : language_(language), noWait_(noWait), music_(music) {
    HearStatements(false);
  }
  // Before each statement, "LINE:COLUMN WORD": where its first word stands
  // in the program file, and the word as written.
  void TraceStatements(const SourcePlaces& places) {
    trace_ = &places;
    HearStatements(true);
  }
  void AddReport(const Report& report) override {
    reported_ = true;
    if (report.diagnostic == Diagnostic::StatementLimit) statementLimitReached_ = true;
    PrintUtf8(MessageLine(report));
    std::fputc('\n', stdout);
  }
  // Heard only while tracing.
  void StatementStarting(const StatementStart& statement) override {
    const std::vector<SourceRange> word = statement.program.SourceRanges(statement.word);
    if (word.empty()) return;
    const QByteArray place = trace_->Place(word[0]) + ' ';
    std::fwrite(place.constData(), 1, size_t(place.size()), stdout);
    PrintUtf8(QStringView(trace_->Code())
                  .sliced(trace_->LineStart(word[0].line) + word[0].columnBegin, word[0].columnEnd - word[0].columnBegin));
    std::fputc('\n', stdout);
  }
  Language UiLanguage() const override { return language_; }
  void Wait(int milliseconds) override {
    ++waits_;
    if (noWait_)
      skippedWaits_ += milliseconds;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  MusicPort& Music() override { return music_; }
  bool Reported() const { return reported_; }
  bool StatementLimitReached() const { return statementLimitReached_; }
  // The milliseconds of the waits that --no-wait did not sleep.
  qint64 SkippedWaits() const { return skippedWaits_; }
  quint64 Waits() const { return waits_; }

 private:
  Language language_;
  bool noWait_;
  bool reported_ = false;
  bool statementLimitReached_ = false;
  qint64 skippedWaits_ = 0;
  quint64 waits_ = 0;
  MusicPort& music_;
  const SourcePlaces* trace_ = nullptr;
};

// Every output file has been written and closed by then (WriteFileChecked);
// what is left is memory, threads and the font and platform state, which
// the operating system takes back at once, whereas tearing the application
// down would first initialise the font configuration, slower than a short
// run itself.
[[noreturn]] void ExitAfterFlushing(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

[[noreturn]] void Fail(const QString& reason) {
  std::fprintf(stderr, "telvaro-run: %s\n", reason.toLocal8Bit().constData());
  ExitAfterFlushing(kExitUsage);
}

// --help: the usage and what the exit status tells a script.
[[noreturn]] void PrintHelp() {
  PrintUtf8(Usage() + QStringLiteral(
                          "\n\nexit status:\n"
                          "  0  the run reported no message\n"
                          "  1  the run reported a message or failed\n"
                          "  2  the file cannot be read or written, or the arguments are wrong\n"));
  std::fflush(stdout);
  std::exit(0);
}

Options ParseArguments(const QStringList& args) {
  Options o;
  auto value = [&](qsizetype& i) -> QString {
    if (i + 1 >= args.size()) Fail(args[i] + QStringLiteral(" needs a value\n") + Usage());
    return args[++i];
  };
  auto language = [&](qsizetype& i) {
    const QString l = value(i);
    for (const LanguageRow& row : kLanguageTable)
      if (l == QLatin1StringView(row.code)) return row.language;
    Fail(QStringLiteral("unknown language '%1' (%2)")
             .arg(l, LanguageCodes(QLatin1StringView(", "), QLatin1StringView(" or "))));
  };
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--help") {
      PrintHelp();
    } else if (a == u"--lang") {
      o.language = language(i);
    } else if (a == u"--translate") {
      o.translateTo = language(i);
    } else if (a == u"--trace") {
      o.trace = true;
    } else if (a == u"--panel") {
      const QString v = value(i);
      static const QRegularExpression re(QStringLiteral("^(\\d{1,4})x(\\d{1,4})$"));
      const auto m = re.match(v);
      if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(2).toInt() < 1)
        Fail(QStringLiteral("--panel takes WxH, for example 800x600"));
      o.panel = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    } else if (a == u"--canvas") {
      o.canvasPath = value(i);
    } else if (a == u"--picture") {
      o.picturePath = value(i);
    } else if (a == u"--turtle") {
      o.turtlePath = value(i);
    } else if (a == u"--state") {
      o.state = true;
    } else if (a == u"--no-wait") {
      o.noWait = true;
    } else if (a == u"--max-statements") {
      bool ok = false;
      o.maxStatements = value(i).toULongLong(&ok);
      if (!ok) Fail(QStringLiteral("--max-statements takes a whole number"));
      o.maxStatementsGiven = true;
    } else if (a == u"--time-limit") {
      bool ok = false;
      o.timeLimit = value(i).toDouble(&ok);
      if (!ok || !(o.timeLimit > 0) || o.timeLimit > 1e6) Fail(QStringLiteral("--time-limit takes seconds, for example 10"));
      o.timeLimitGiven = true;
    } else if (a == u"--class") {
      o.classFolder = value(i);
    } else if (a == u"--report") {
      o.reportFolder = value(i);
    } else if (a == u"--model") {
      o.model = value(i);
    } else if (a == u"--jobs") {
      bool ok = false;
      o.jobs = value(i).toInt(&ok);
      if (!ok || o.jobs < 1 || o.jobs > 256) Fail(QStringLiteral("--jobs takes a whole number from 1 to 256"));
    } else if (a == u"--silent") {
      o.silent = true;
    } else if (a == u"--ink") {
      o.inkPath = value(i);
    } else if (a == u"--summary") {
      o.summary = true;
    } else if (a == u"--svg") {
      o.svgPath = value(i);
    } else if (a == u"--history") {
      o.history = true;
    } else if (a == u"--music-dir") {
      o.musicDir = value(i);
    } else if (a == u"--midi-log") {
      o.midiLogPath = value(i);
    } else if (a.startsWith(u"--")) {
      Fail(QStringLiteral("unknown option %1\n").arg(a) + Usage());
    } else if (o.programPath.isEmpty()) {
      o.programPath = a;
    } else {
      Fail(QStringLiteral("more than one program file given"));
    }
  }
  if (!o.classFolder.isEmpty() || !o.reportFolder.isEmpty()) {
    if (o.classFolder.isEmpty() || o.reportFolder.isEmpty()) Fail(QStringLiteral("--class and --report go together\n") + Usage());
    if (!o.programPath.isEmpty()) Fail(QStringLiteral("--class runs the folder's programs: give no program file"));
    if (!QFileInfo(o.classFolder).isDir()) Fail(QStringLiteral("%1: not a folder").arg(o.classFolder));
    if (!o.model.isEmpty() && !QFileInfo(o.model).isFile()) Fail(QStringLiteral("%1: not a program file").arg(o.model));
    return o;
  }
  if (!o.model.isEmpty() || o.jobs != 0) Fail(QStringLiteral("--model and --jobs belong to --class\n") + Usage());
  if (o.programPath.isEmpty()) Fail(Usage());
  return o;
}

QString StateLine(const Turtle& turtle, bool failed) {
  char heading[40];
  std::snprintf(heading, sizeof heading, "%.17g", turtle.Heading());
  return QStringLiteral("x=%1 y=%2 heading=%3 pen=%4 width=%5 color=%6 visible=%7 textsize=%8 failed=%9")
      .arg(turtle.TurtlePoint().x())
      .arg(turtle.TurtlePoint().y())
      .arg(QString::fromLatin1(heading))
      .arg(turtle.PenDown() ? QStringLiteral("down") : QStringLiteral("up"))
      .arg(turtle.PenWidth())
      .arg(turtle.PenColor().name(QColor::HexRgb).toUpper())
      .arg(turtle.Visible() ? 1 : 0)
      .arg(turtle.TextSize())
      .arg(failed ? 1 : 0);
}

[[noreturn]] void FailWrite(const QString& path, const QString& reason) {
  Fail(QStringLiteral("cannot write %1: %2").arg(path, reason));
}

void WritePng(const QImage& image, const QString& path) {
  QString error;
  if (!SavePng(image, path, &error)) FailWrite(path, error);
}

void WriteOutputs(const Options& o, Turtle& turtle) {
  if (!o.canvasPath.isEmpty()) WritePng(turtle.Canvas(), o.canvasPath);
  QString error;
  if (!o.picturePath.isEmpty() && !SaveJpeg(turtle.VisiblePart(), o.picturePath, &error))
    FailWrite(o.picturePath, error);
  if (!o.turtlePath.isEmpty()) WritePng(turtle.TurtlePicture(), o.turtlePath);
  if (!o.inkPath.isEmpty()) WritePng(InkPart(turtle.Canvas(), turtle.TakeDirtyRect()), o.inkPath);
  if (!o.svgPath.isEmpty() && !SaveSvg(turtle.Record(), QRect(0, 0, kCanvasSize, kCanvasSize), o.svgPath, &error))
    FailWrite(o.svgPath, error);
}

// --history: "STATEMENT LINE:COLUMN KIND" for every line, text and clean of
// the run, in order; a record that reached its limit says so on the
// standard error.
void PrintHistory(const DrawingRecord& record, const ProgramText& program, const SourcePlaces& places) {
  QByteArray out;
  for (DrawingRecord::Walker walker(record, DrawingRecord::Walker::Heading::kIgnore); !walker.AtEnd();) {
    const DrawingRecord::Change& c = walker.Next();
    const char* kind = c.kind == DrawingRecord::Kind::kLine    ? "line"
                       : c.kind == DrawingRecord::Kind::kText  ? "text"
                       : c.kind == DrawingRecord::Kind::kClean ? "clean"
                                                               : nullptr;
    if (!kind) continue;
    const std::vector<SourceRange> first = program.SourceRanges({c.mark.position, c.mark.position + 1});
    out += QByteArray::number(c.mark.statement) + ' ' + (first.empty() ? QByteArray("0:0") : places.Place(first[0])) +
           ' ' + kind + '\n';
    if (out.size() > (1 << 16)) {
      std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
      out.clear();
    }
  }
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
  if (record.Full())
    std::fprintf(stderr, "telvaro-run: the history stops after statement %llu, where the record reached its limit\n",
                 static_cast<unsigned long long>(record.CompleteThrough()));
}

// --silent: a melody is looked up as in a run that sounds, so that a missing
// one is still reported, and then not played.
class SilentMelodies : public MusicPort {
 public:
  explicit SilentMelodies(const MusicPort& lookUp) : lookUp_(lookUp) {}
  QString MelodyPath(const QString& name) const override { return lookUp_.MelodyPath(name); }
  void Play(const QString&, int) override {}
  void Stop() override {}

 private:
  const MusicPort& lookUp_;
};

// What ended a run early besides a failure.
enum class Limit { None, Statements, Time };

// --summary: a line after the messages, for the class report that runs this
// program as one of many: "summary statements=N milliseconds=M failed=0|1
// limit=none|statements|time".
QByteArray SummaryLine(quint64 statements, qint64 milliseconds, bool failed, Limit limit) {
  const char* limitName = limit == Limit::Statements ? "statements" : limit == Limit::Time ? "time" : "none";
  return "summary statements=" + QByteArray::number(statements) + " milliseconds=" + QByteArray::number(milliseconds) +
         " failed=" + (failed ? "1" : "0") + " limit=" + limitName + "\n";
}

// A program's run, or its translation, as the options ask. It ends the
// process, without tearing the run down.
[[noreturn]] void RunProgram(const Options& options) {
  QString readError;
  std::optional<QString> text = ReadProgramText(options.programPath, &readError);
  if (!text) Fail(QStringLiteral("%1: %2").arg(options.programPath, readError));
  if (options.translateTo) {
    // The command words in the target's spelling, everything else as it was.
    PrintUtf8(ApplyEdits(*text, TranslationEdits(*text, *options.translateTo)));
    ExitAfterFlushing(0);
  }

  Turtle turtle;
  turtle.SetPanelSize(options.panel);
  turtle.ResetCanvas();
  // From here on the turtle's changed part is what the program drew, where
  // --ink looks for ink.
  turtle.TakeDirtyRect();
  RunnerMusic music(options.musicDir, options.midiLogPath);
  SilentMelodies silent(music);
  RunnerHost host(options.language, options.noWait, options.silent ? static_cast<MusicPort&>(silent) : music);
  Interpreter interpreter(turtle, host);
  interpreter.SetStatementLimit(options.maxStatements);
  QElapsedTimer clock;
  clock.start();
  interpreter.Start(BuildProgramTextOfFile(*text));
  std::optional<SourcePlaces> places;
  if (options.trace || options.history) places.emplace(*text);
  if (options.trace) host.TraceStatements(*places);
  text.reset();  // the run keeps its own text
  // The run's time is the time it took and the waits it did not sleep, so
  // that a program that waits an hour without sleeping it still meets the
  // time limit as it would in the window.
  const auto runMilliseconds = [&] { return clock.elapsed() + host.SkippedWaits(); };
  const qint64 timeLimit = qint64(options.timeLimit * 1000.0);
  Limit limit = Limit::None;
  // The clock is read after a wait, which may pass the limit at once, and
  // otherwise every so many statements: reading it costs as much as a
  // short statement.
  constexpr quint64 kStatementsBetweenClockReadings = 256;
  quint64 waitsSeen = 0;
  quint64 stepsSinceReading = 0;
  while (interpreter.Step()) {
    if (timeLimit <= 0) continue;
    if (++stepsSinceReading < kStatementsBetweenClockReadings && host.Waits() == waitsSeen) continue;
    stepsSinceReading = 0;
    waitsSeen = host.Waits();
    if (runMilliseconds() > timeLimit) {
      interpreter.Stop();
      limit = Limit::Time;
    }
  }
  if (host.StatementLimitReached()) limit = Limit::Statements;
  if (limit == Limit::Time)
    std::fprintf(stderr, "telvaro-run: stopped at the time limit of %g s\n", options.timeLimit);
  const qint64 milliseconds = runMilliseconds();
  if (options.history) PrintHistory(turtle.Record(), interpreter.Program(), *places);

  // The summary comes before the files, so that a reader can tell a file
  // that could not be written from a program that could not be read.
  if (options.summary) {
    const QByteArray summary = SummaryLine(interpreter.StatementsExecuted(), milliseconds, interpreter.Failed(), limit);
    std::fwrite(summary.constData(), 1, size_t(summary.size()), stdout);
    std::fflush(stdout);
  }
  WriteOutputs(options, turtle);
  // A melody still playing is heard to its end, unless the run must not wait.
  QString logError;
  if (!music.Finish(!options.noWait, &logError)) FailWrite(options.midiLogPath, logError);
  if (options.state) {
    const QByteArray state = StateLine(turtle, interpreter.Failed()).toUtf8();
    std::printf("%s\n", state.constData());
  }
  ExitAfterFlushing(interpreter.Failed() || host.Reported() || limit == Limit::Time ? kExitMessages : 0);
}

// Before the first fork, the report's process runs a small program of its
// own as a forked run would, keeping nothing of it, so that what a run sets
// up on first use is set up once for all children instead of in each: the
// font configuration and the font behind a text (the bulk of a short run
// that writes one), the interpreter's tables, the painter, the PNG encoder
// and the dynamic linker's bindings of what they call.
void WarmUpForForkedRuns(Language language) {
  class Quiet : public EngineHost, public MusicPort {
   public:
    explicit Quiet(Language language) : language_(language) {}
    void AddReport(const Report& report) override { MessageLine(report); }
    Language UiLanguage() const override { return language_; }
    void Wait(int) override {}
    MusicPort& Music() override { return *this; }
    QString MelodyPath(const QString&) const override { return {}; }
    void Play(const QString&, int) override {}
    void Stop() override {}

   private:
    Language language_;
  };
  Turtle turtle;
  turtle.ResetCanvas();
  turtle.TakeDirtyRect();
  Quiet host(language);
  Interpreter interpreter(turtle, host);
  interpreter.Start(BuildProgramTextOfFile(QStringLiteral(
      "pendown variable i i = 1 repeat 10 [forward i*2 right 91 i = i+1] write \"Salam dünya Привет\" forwrd 5\n")));
  while (interpreter.Step()) {
  }
  EncodePng(InkPart(turtle.Canvas(), turtle.TakeDirtyRect()));
}

// --class: the report of a whole folder. Exits 0 when every program ran
// without a message, 1 when the report shows one that did not, 2 when the
// report could not be written.
int CheckClass(const Options& o) {
  ClassReportSettings settings;
  settings.folder = o.classFolder;
  settings.outFolder = o.reportFolder;
  settings.model = o.model;
  settings.language = o.language;
  settings.jobs = o.jobs;
  if (o.timeLimitGiven) settings.timeLimitSeconds = o.timeLimit;
  if (o.maxStatementsGiven) settings.maxStatements = o.maxStatements;
  settings.runner = QCoreApplication::applicationFilePath();
  // A child forked from here runs exactly as an exec'd runner would, given
  // the same arguments, on the same platform.
  if (QGuiApplication::platformName() == u"offscreen") {
    settings.runInChild = [runner = settings.runner](const QStringList& arguments) -> int {
      RunProgram(ParseArguments(QStringList{runner} + arguments));
    };
    WarmUpForForkedRuns(o.language);
  }
  ClassReport report(settings);
  QObject::connect(&report, &ClassReport::Finished, QCoreApplication::instance(), [](bool ok) {
    QCoreApplication::exit(ok ? 0 : kExitUsage);
  });
  if (!report.Start() || QCoreApplication::exec() != 0) {
    const ClassReport::Error error = report.FailureKind();
    const QString verb = error == ClassReport::Error::CannotListFolder ? QStringLiteral("read")
                         : error == ClassReport::Error::CannotRun     ? QStringLiteral("run")
                                                                      : QStringLiteral("write");
    Fail(QStringLiteral("cannot %1 %2: %3").arg(verb, report.FailedPath(), report.FailureReason()));
  }
  std::size_t clean = 0;
  for (const ProgramResult& r : report.Results()) clean += r.status == RunStatus::Finished ? 1 : 0;
  PrintUtf8(QStringLiteral("%1: %2 programs, %3 without a message\n")
                .arg(report.PagePath())
                .arg(report.Results().size())
                .arg(clean));
  return clean == report.Results().size() ? 0 : kExitMessages;
}

}  // namespace

int main(int argc, char** argv) {
  // Text drawing needs fonts, hence a GUI application, but never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const Options options = ParseArguments(QCoreApplication::arguments());
  if (!options.classFolder.isEmpty()) ExitAfterFlushing(CheckClass(options));
  RunProgram(options);
}
