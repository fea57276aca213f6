// A class folder through telvaro-run --class with a model: every status, the
// similarities, the escaping of a hostile file name, the tables, and the
// page in a real browser.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Runs the runner program once over a prepared folder of good, faulty and hostile programs and
// checks what it leaves behind. The suite's set-up builds the folder, makes the report and reads
// results.json into a map by file name; the first three tests then read that map and the written
// files. The browser test loads the page in Chromium, and the last test makes reports of its own
// to compare two ways of running. The shared folder and results live from the suite's set-up to
// its tear-down, so a test that adds files to the report affects those after it.
const QString kHostileName = QStringLiteral("<img src=x onerror=alert(1)>.tlv");

// Gives no bytes for a file that can't be opened, so a report file that was not written shows up
// as a failed comparison in the caller.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An exit code of -1 stands for a program that did not end normally, as a real exit code is not
// negative.
struct Process {
  int exitCode = -1;
  QByteArray out, err;
};

// Waits for the program to end and collects what it printed. A program that can't be started or
// outlasts the timeout gives -1 with empty output; one that crashes also gives -1, but keeps the
// output it had written.
Process RunProcess(const QString& program, const QStringList& arguments, int timeoutMs = 120000,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(environment);
  p.start(program, arguments);
  Process r;
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    // Waits for the killed process to be gone before `p` is destroyed, since a QProcess should not
    // go away with its process still running.
    p.waitForFinished();
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// The fixture class in a folder of its own, with what a repository should
// not hold: the hostile name, a dangling link, a pipe, a subfolder whose
// programs are not the class's, and the melody that music.tlv plays.
class ClassFolder : public ::testing::Test {
 protected:
  // Runs once for all the tests. The temporary folder comes first because ClassPath and OutPath
  // build on it, and the report comes last because the class must be complete when the runner
  // lists it.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    const QString cls = ClassPath();
    ASSERT_TRUE(QDir().mkpath(cls + QStringLiteral("/sub")));
    for (const QString& name : QDir(QStringLiteral(TELVARO_CLASS_DIR)).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(QStringLiteral(TELVARO_CLASS_DIR "/") + name, cls + u'/' + name));
    // The same program as model.tlv under a name that is HTML markup, so its drawing must score
    // 100 and only its name can cause trouble.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TELVARO_CLASS_DIR "/model.tlv"), cls + u'/' + kHostileName));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TELVARO_CLASS_DIR "/model.tlv"), cls + QStringLiteral("/sub/inner.tlv")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TELVARO_EXAMPLE_MUSIC "/Twinkle.tlm"), cls + QStringLiteral("/Twinkle.tlm")));
    // The link's target, gone.tlv, is never created, so the folder lists an entry that can't be
    // opened.
    ASSERT_TRUE(QFile::link(cls + QStringLiteral("/gone.tlv"), cls + QStringLiteral("/dangling.tlv")));
    // Opening a pipe to read blocks until someone opens it to write, which nobody does here. A
    // runner that simply opened it would hang, so it must look at the kind of file first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(cls + QStringLiteral("/pipe.tlv")).constData(), 0600), 0);

    report_ = new Process(RunProcess(QStringLiteral(TELVARO_RUNNER), ReportArguments(OutPath())));
    // A missing or malformed results.json gives an empty array and so an empty map; the tests then
    // fail on their expectations.
    const QJsonArray rows = QJsonDocument::fromJson(FileBytes(OutPath() + QStringLiteral("/results.json"))).array();
    rows_ = new std::map<QString, QJsonObject>;
    for (const QJsonValue& row : rows) (*rows_)[row[QStringLiteral("file")].toString()] = row.toObject();
  }
  static void TearDownTestSuite() {
    delete rows_;
    delete report_;
    delete dir_;
  }
  // The limits here are what the tests count on: 200000 statements end endless.tlv, and 4 seconds
  // end sleepy.tlv. The model is passed by its path in the fixture folder, not as the copy in the
  // class.
  static QStringList ReportArguments(const QString& out, const QString& cls = ClassPath()) {
    return {QStringLiteral("--class"),         cls,
            QStringLiteral("--report"),        out,
            QStringLiteral("--model"),         QStringLiteral(TELVARO_CLASS_DIR "/model.tlv"),
            QStringLiteral("--lang"),          QStringLiteral("en"),
            QStringLiteral("--time-limit"),    QStringLiteral("4"),
            QStringLiteral("--max-statements"), QStringLiteral("200000"),
            QStringLiteral("--jobs"),          QStringLiteral("2")};
  }
  // The space in the folder's name checks that paths are passed on whole.
  static QString ClassPath() { return dir_->filePath(QStringLiteral("class 7a")); }
  static QString OutPath() { return dir_->filePath(QStringLiteral("report")); }
  static const QJsonObject& Row(const char* file) { return Row(QString::fromUtf8(file)); }
  // A file without a row gives an empty object instead of a failed lookup, so its status reads as
  // an empty string, which matches no expected status.
  static const QJsonObject& Row(const QString& file) {
    static const QJsonObject none;
    const auto it = rows_->find(file);
    return it == rows_->end() ? none : it->second;
  }
  static QString Status(const char* file) { return Row(file)[QStringLiteral("status")].toString(); }
  // Gives -1 both for a missing row and for a null similarity, which keeps them apart from a true
  // score of 0, such as that of empty.tlv.
  static int SimilarityOf(const char* file) { return Row(file)[QStringLiteral("similarity")].toInt(-1); }

  // Static because the suite's set-up and tear-down are static, and pointers so that the objects
  // are made and deleted there. Deleting one that was never set is harmless, as they start out
  // null.
  static QTemporaryDir* dir_;
  static Process* report_;
  static std::map<QString, QJsonObject>* rows_;
};

QTemporaryDir* ClassFolder::dir_ = nullptr;
Process* ClassFolder::report_ = nullptr;
std::map<QString, QJsonObject>* ClassFolder::rows_ = nullptr;

// Checks the exit code, the summary line and each row. The 16 programs are the 15 in the table and
// the hostile name; the 10 without a message are the nine finished ones in the table and the
// hostile name.
TEST_F(ClassFolder, EveryProgramGetsItsStatus) {
  // Some programs had messages: the report is written, and the exit says so.
  EXPECT_EQ(report_->exitCode, 1) << report_->err.toStdString();
  EXPECT_TRUE(report_->out.contains("index.html: 16 programs, 10 without a message")) << report_->out.toStdString();
  EXPECT_EQ(rows_->size(), 16u);
  const std::pair<const char*, const char*> statuses[] = {
      {"model.tlv", "finished"},           {"shifted.tlv", "finished"},
      {"extra_line.tlv", "finished"},      {"missing_line.tlv", "finished"},
      {"empty.tlv", "finished"},           {"music.tlv", "finished"},
      {"russian_utf8.tlv", "finished"},    {"azerbaijani_utf16.tlv", "finished"},
      {"far_outside.tlv", "finished"},     {"misspelt.tlv", "messages"},
      {"failing.tlv", "failed"},           {"endless.tlv", "statement-limit"},
      {"sleepy.tlv", "time-limit"},        {"dangling.tlv", "unreadable"},
      {"pipe.tlv", "unreadable"},
  };
  for (const auto& [file, status] : statuses) EXPECT_EQ(Status(file), QLatin1StringView(status)) << file;
  EXPECT_EQ(Row(kHostileName)[QStringLiteral("status")].toString(), QStringLiteral("finished"));
  EXPECT_TRUE(Row("inner.tlv").isEmpty()) << "a subfolder's program is not the class's";

  // Compares the whole array, so a second message for the one misspelt word would fail too.
  EXPECT_EQ(Row("misspelt.tlv")[QStringLiteral("messages")].toArray(),
            QJsonArray{QStringLiteral("\"forwrd\" is not written correctly")});
  EXPECT_EQ(Row("failing.tlv")[QStringLiteral("messages")].toArray().size(), 1);
  EXPECT_TRUE(Row("pipe.tlv")[QStringLiteral("messages")][0].toString().contains(QStringLiteral("not a regular file")));
  EXPECT_FALSE(Row("dangling.tlv")[QStringLiteral("messages")][0].toString().isEmpty());
  EXPECT_EQ(Row("model.tlv")[QStringLiteral("statements")].toInt(), 10);
  // Exactly the number given to --max-statements: the run is stopped at the limit, not some way
  // past it.
  EXPECT_EQ(Row("endless.tlv")[QStringLiteral("statements")].toInt(), 200000);
  // A wait is not slept but counted: the melody is not waited for either.
  EXPECT_GE(Row("music.tlv")[QStringLiteral("milliseconds")].toInt(), 500);
  EXPECT_LT(Row("music.tlv")[QStringLiteral("milliseconds")].toInt(), 3000);
  // The 4 seconds of --time-limit in milliseconds; the count must have reached the limit for the
  // run to be ended by it.
  EXPECT_GE(Row("sleepy.tlv")[QStringLiteral("milliseconds")].toInt(), 4000);
}

// Sets bands rather than exact scores where drawings differ: a shifted one at 95 or more, one with
// a line too many or too few between 40 and 95, and one far outside below 40. A change to the
// scoring may move a score within its band but not change this order.
TEST_F(ClassFolder, SimilarityRanksTheDrawingsAgainstTheModel) {
  EXPECT_EQ(SimilarityOf("model.tlv"), 100);
  EXPECT_EQ(SimilarityOf(kHostileName.toUtf8().constData()), 100);
  EXPECT_EQ(SimilarityOf("russian_utf8.tlv"), 100);
  EXPECT_EQ(SimilarityOf("azerbaijani_utf16.tlv"), 100);
  EXPECT_GE(SimilarityOf("shifted.tlv"), 95);
  EXPECT_EQ(SimilarityOf("empty.tlv"), 0);
  for (const char* partial : {"extra_line.tlv", "missing_line.tlv"}) {
    EXPECT_LT(SimilarityOf(partial), 95) << partial;
    EXPECT_GT(SimilarityOf(partial), 40) << partial;
  }
  EXPECT_LT(SimilarityOf("far_outside.tlv"), 40);
  // An unreadable file has null, not 0, since 0 is the score of a run that drew nothing. A missing
  // row would fail here as well, because an absent value is undefined and not null.
  EXPECT_TRUE(Row("pipe.tlv")[QStringLiteral("similarity")].isNull());
}

// Must run before ABrowserShowsEveryDrawing when both run in one process: that test puts
// probe.html into the report's folder, which would break the file count and the name pattern here.
TEST_F(ClassFolder, WritesOnlyIntoTheReportAndEscapesTheHostileName) {
  const QString page = QString::fromUtf8(FileBytes(OutPath() + QStringLiteral("/index.html")));
  EXPECT_TRUE(page.contains(QStringLiteral("<h2>&lt;img src=x onerror=alert(1)&gt;.tlv</h2>")));
  // Looks through the whole page, so the name must be escaped wherever it appears, not just in the
  // heading.
  EXPECT_FALSE(page.contains(QStringLiteral("<img src=x")));
  QStringList written = QDir(OutPath()).entryList(QDir::Files);
  const QStringList expected{QStringLiteral("index.html"), QStringLiteral("model.png"), QStringLiteral("results.csv"),
                             QStringLiteral("results.json")};
  // Takes the four fixed files out of the list, so that what remains must be drawings and nothing
  // else.
  for (const QString& name : expected) EXPECT_TRUE(written.removeOne(name)) << name.toStdString();
  static const QRegularExpression drawing(QStringLiteral("^drawing-\\d{4}\\.png$"));
  for (const QString& name : written) EXPECT_TRUE(drawing.match(name).hasMatch()) << name.toStdString();
  EXPECT_EQ(written.size(), 14);  // all but the two unreadable files
  // The 16 programs and Twinkle.tlm. QDir::System is needed for the pipe and the dangling link to
  // be listed, and the subfolder is not counted.
  EXPECT_EQ(QDir(ClassPath()).entryList(QDir::Files | QDir::System).size(), 17) << "nothing written into the class";

  const QByteArray csvBytes = FileBytes(OutPath() + QStringLiteral("/results.csv"));
  EXPECT_TRUE(csvBytes.startsWith("\xEF\xBB\xBF")) << "a byte-order mark for spreadsheets";
  // Drops the three bytes of the mark, which would otherwise stand before the first column's name
  // and spoil the comparison below.
  const QStringList csv = QString::fromUtf8(csvBytes.sliced(3)).split(QStringLiteral("\r\n"));
  EXPECT_EQ(csv[0], QStringLiteral("file,status,messages,statements,milliseconds,similarity"));
  // The time differs from run to run, so any digits will do there; the other fields are fixed.
  EXPECT_TRUE(csv.contains(QRegularExpression(QStringLiteral("^\"model\\.tlv\",finished,\"\",10,\\d+,100$"))))
      << csv.join(u'\n').toStdString();
  // Quotes inside a field are doubled and the field itself is quoted: the message "forwrd" is not
  // written correctly starts with three quotes in the table, one to open the field and two for the
  // quote in the text.
  EXPECT_TRUE(csv.contains(QRegularExpression(
      QStringLiteral("^\"misspelt\\.tlv\",messages,\"\"\"forwrd\"\" is not written correctly\",2,\\d+,0$"))));
}

TEST_F(ClassFolder, ABrowserShowsEveryDrawing) {
  // A copy of the page with a probe that notes, once everything has loaded,
  // each picture that did not decode; the copy's own policy lets it run.
  QString page = QString::fromUtf8(FileBytes(OutPath() + QStringLiteral("/index.html")));
  page.remove(QRegularExpression(QStringLiteral("<meta http-equiv=\"Content-Security-Policy\"[^>]*>")));
  // The load event comes after the pictures have loaded or failed, and a picture that failed has a
  // natural width of 0. The result goes into an attribute of the body because the dumped DOM is
  // all the test gets back.
  page.replace(QStringLiteral("</body>"),
               QStringLiteral("<script>window.addEventListener('load', function () {"
                              "var bad = [], n = 0; Array.prototype.forEach.call(document.images, function (i) {"
                              "n++; if (!i.complete || i.naturalWidth === 0) bad.push(i.getAttribute('src')); });"
                              "document.body.setAttribute('data-probe', 'images=' + n + ' broken=' + bad.join(','));"
                              "});</script></body>"));
  // Lies beside index.html so that relative picture addresses lead to the same files.
  const QString probe = OutPath() + QStringLiteral("/probe.html");
  QFile probeFile(probe);
  ASSERT_TRUE(probeFile.open(QIODevice::WriteOnly));
  probeFile.write(page.toUtf8());
  // Writes out what is still buffered before the browser opens the file.
  probeFile.close();

  // Shared by the three browser runs. The profile goes into the temporary folder, away from the
  // user's own, and the virtual time lets the page's scripts and loading finish before the output
  // is taken.
  const QStringList browser{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                            QStringLiteral("--virtual-time-budget=5000"),
                            QStringLiteral("--user-data-dir=") + dir_->filePath(QStringLiteral("chromium"))};
  const Process dom = RunProcess(QStringLiteral(TELVARO_CHROMIUM), browser + QStringList{QStringLiteral("--dump-dom"),
                                                                                   QStringLiteral("file://") + probe});
  // The quote right after broken= means the list is empty. The 14 pictures are one for each
  // program but the two unreadable ones.
  EXPECT_TRUE(dom.out.contains("data-probe=\"images=14 broken=\"")) << dom.out.right(600).toStdString() << dom.err.toStdString();

  // The page itself, its policy in force: the script sorts by the address's
  // part after #, and the screenshot shows the drawings' black ink.
  const QString shot = dir_->filePath(QStringLiteral("shot.png"));
  // The exit is not looked at, as a screenshot that was not made is caught by the null image
  // below. The window is tall because only what fits in it is captured.
  RunProcess(QStringLiteral(TELVARO_CHROMIUM),
      browser + QStringList{QStringLiteral("--screenshot=") + shot, QStringLiteral("--window-size=1280,4000"),
                            QStringLiteral("file://") + OutPath() + QStringLiteral("/index.html")});
  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  int black = 0;
  // Masks out the alpha byte and counts only pure black, so grey edges of smoothed text do not add
  // to the sum.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) black += (image.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
  EXPECT_GT(black, 10 * 300) << "ten squares' worth of drawing";

  const Process sorted =
      RunProcess(QStringLiteral(TELVARO_CHROMIUM), browser + QStringList{QStringLiteral("--dump-dom"), QStringLiteral("file://") + OutPath() +
                                                                                               QStringLiteral("/index.html#similarity")});
  QStringList order;
  static const QRegularExpression card(QStringLiteral("<article class=\"card [^\"]*\" data-name=\"([^\"]*)\""));
  // Collects the names in the order the cards have after the script has run, since the dump is of
  // the live document and not of the file.
  for (auto it = card.globalMatch(QString::fromUtf8(sorted.out)); it.hasNext();) order << it.next().captured(1);
  ASSERT_EQ(order.size(), 16) << sorted.out.left(400).toStdString();
  // The lowest score comes first. The table gives misspelt.tlv a 0 as well, so empty.tlv must also
  // win that tie.
  EXPECT_EQ(order.front(), QStringLiteral("empty.tlv"));
  EXPECT_LT(order.indexOf(QStringLiteral("missing_line.tlv")), order.indexOf(QStringLiteral("model.tlv")));
  // Both dangling.tlv and pipe.tlv lack a similarity, and pipe.tlv is the later name.
  EXPECT_EQ(order.back(), QStringLiteral("pipe.tlv")) << "cards without a similarity come last, by name";
}

// The report forks each run from its own process, which has set up the
// offscreen platform and drawn a text of its own; on another platform it
// starts each in a telvaro-run of its own. The two must give the same rows
// and the same drawings, for the fixture class and for texts in every
// alphabet and in sizes the report's process has not drawn. The dynamic
// loader, asked to log into files, logs for each process that starts a
// program anew, so it tells which way the runs went.
TEST_F(ClassFolder, ForkedAndFreshRunsGiveTheSameReport) {
  const QString writers = dir_->filePath(QStringLiteral("writers"));
  ASSERT_TRUE(QDir().mkpath(writers));
  const std::pair<const char*, const char*> texts[] = {
      {"alphabets.tlv", "pendown write \"Salam, dünya! Ə ə İ ı Ş ş Ğ ğ\" right 90 forward 40 write \"Привет, мир\"\n"},
      {"sizes.tlv", "textsize 72 write \"Telvaro\" forward 100 textsize 5 write \"kiçik\"\n"},
  };
  for (const auto& [name, text] : texts) {
    QFile file(writers + u'/' + QLatin1StringView(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Without a runtime folder every process that starts anew warns on its
  // standard error, which an unreadable file's card would show.
  const QString runtime = dir_->filePath(QStringLiteral("runtime"));
  ASSERT_TRUE(QDir().mkpath(runtime));
  // Qt also warns about a runtime folder that others can access, so it is given to the owner
  // alone.
  ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  struct Class {
    QString folder;
    qsizetype programs;
    qsizetype drawings;  // the model's among them
  };
  struct Way {
    const char* name;
    const char* platform;
  };
  // The fixture class has 16 programs and 14 drawings, and the model makes 15; the writers' two
  // programs and the model make 3.
  for (const Class& cls : {Class{ClassPath(), 16, 15}, Class{writers, 2, 3}}) {
    std::vector<std::string> rows;
    const QString outs = dir_->filePath(QFileInfo(cls.folder).fileName() + QStringLiteral(" report "));
    for (const Way& way : {Way{"forked", "offscreen"}, Way{"fresh", "minimal"}}) {
      const QString out = outs + QLatin1StringView(way.name);
      // Kept beside the report's folder, not in it, so the logs don't mix with the report's files.
      const QString logs = out + QStringLiteral(" loader");
      ASSERT_TRUE(QDir().mkpath(logs));
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1StringView(way.platform));
      environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
      environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
      // The loader adds the process's number to this name, so each process gets a file of its own
      // and counting files counts processes.
      environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), logs + QStringLiteral("/log"));
      const Process report =
          RunProcess(QStringLiteral(TELVARO_RUNNER), ReportArguments(out, cls.folder), 120000, environment);
      // The report's process alone, or it and one per program and the model.
      EXPECT_EQ(QDir(logs).entryList(QDir::Files).size(), way.name == std::string_view("forked") ? 1 : 1 + cls.programs + 1)
          << way.name;

      QJsonArray wayRows = QJsonDocument::fromJson(FileBytes(out + QStringLiteral("/results.json"))).array();
      ASSERT_EQ(wayRows.size(), cls.programs) << way.name;
      for (qsizetype i = 0; i < wayRows.size(); ++i) {
        QJsonObject row = wayRows[i].toObject();
        // The one field that may rightly differ between two runs of the same program.
        row.remove(QStringLiteral("milliseconds"));
        wayRows[i] = row;
      }
      // The exit code goes in front of the rows, so that one comparison covers both.
      rows.push_back("exit " + std::to_string(report.exitCode) + '\n' + QJsonDocument(wayRows).toJson().toStdString());
    }
    // The forked report comes first and the fresh one second, as in the loop above.
    EXPECT_EQ(rows[0], rows[1]);
    const QStringList drawings = QDir(outs + QStringLiteral("fresh")).entryList({QStringLiteral("*.png")});
    EXPECT_EQ(drawings.size(), cls.drawings) << "the model's and all but the unreadable files'";
    // Compares the files byte for byte; a drawing absent from the forked report reads as no bytes
    // and fails.
    for (const QString& drawing : drawings)
      EXPECT_EQ(FileBytes(outs + QStringLiteral("forked/") + drawing), FileBytes(outs + QStringLiteral("fresh/") + drawing))
          << drawing.toStdString();
  }
}

}  // namespace
