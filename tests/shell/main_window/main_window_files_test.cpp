// Program files through the main window: the save question and its answers,
// the title, the saved flag and the bytes that reach the disk.

#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QPlainTextEdit>

#include <csignal>

#include "shell/common/captions.h"
#include "shell/shell_fixture.h"
#include "support/small_disk.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

// Drives the window's file commands and checks what is left behind: the code section, the title,
// the file name, the saved flag and the bytes on disk. A test first queues answers in the fake
// dialogs, then triggers an action or closes the window, which uses up those answers and records
// the questions, save requests and errors it raised. An answer therefore has to be in place before
// the command that needs it. Two helpers check the canvas and the buttons of a question, and two
// resources, a file size limit and a small disk, make a write fail partway.
constexpr auto kYes = QMessageBox::Ok;
constexpr auto kNo = QMessageBox::Cancel;

// Looks at every seventh pixel in both directions, so false proves that something is drawn, while
// true says only that no sampled pixel differs from white. The comparison includes alpha, so a
// transparent pixel counts as not white.
bool CanvasIsWhite(Turtle& turtle) {
  const QImage& canvas = turtle.Canvas();
  for (int y = 0; y < canvas.height(); y += 7)
    for (int x = 0; x < canvas.width(); x += 7)
      if (canvas.pixel(x, y) != qRgb(255, 255, 255)) return false;
  return true;
}

// The save and exit questions: a question-mark box whose OK and Cancel
// buttons carry the Yes/No captions, so Enter answers Yes and Escape No.
void ExpectYesNoConfirmation(const FakeDialogs::Question& question) {
  EXPECT_EQ(question.kind, DialogKind::Confirmation) << question.message.toStdString();
  EXPECT_EQ(question.buttons, QMessageBox::Ok | QMessageBox::Cancel) << question.message.toStdString();
}

using FilesTest = ShellTest;

TEST_F(FilesTest, AfterStartNothingAsksAboutSaving) {
  Trigger("newAction");
  // An empty path plays the part of a cancelled file dialog, here and in the tests below.
  dialogs.openAnswers = {QString()};
  Trigger("openAction");
  dialogs.askAnswers = {kNo};
  EXPECT_FALSE(form->close());
  // The list holds the questions of the whole test, so a single exit question also shows that New
  // and Open asked nothing.
  EXPECT_EQ(dialogs.QuestionTexts(), QStringList{QString::fromUtf8("Proqramdan çıxmaq istəyirsinizmi?")});
  EXPECT_EQ(dialogs.questions[0].captions, (QStringList{QString::fromUtf8("Hə"), QStringLiteral("Yox")}));
  ExpectYesNoConfirmation(dialogs.questions[0]);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(FilesTest, DecliningTheSaveQuestionEmptiesEverythingAndWritesNothing) {
  form->useLanguage(Language::English);
  // The drawing and the complaint about "abc" give New both a canvas and a message to clear.
  Run(QStringLiteral("pendown forward 50 abc"));
  // Without a message here, the check for an empty message section further down would prove
  // nothing.
  ASSERT_FALSE(form->messageView()->toPlainText().isEmpty());
  dialogs.askAnswers = {kNo};
  Trigger("newAction");
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].message, QStringLiteral("Do you want to save the code?"));
  EXPECT_EQ(dialogs.questions[0].captions, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
  ExpectYesNoConfirmation(dialogs.questions[0]);
  EXPECT_EQ(Code(), QString());
  EXPECT_EQ(form->messageView()->toPlainText(), QString());
  EXPECT_TRUE(CanvasIsWhite(form->turtle()));
  // No save dialog and an empty folder together show that No leads to no write, neither under a
  // chosen name nor under a default one.
  EXPECT_TRUE(dialogs.saveRequests.empty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro"));
}

TEST_F(FilesTest, YesWithoutAFileSavesThroughTheDialogThenNewForgetsTheName) {
  Type(QStringLiteral("forward 100"));
  const QString path = Path(QStringLiteral("square.tlv"));
  dialogs.askAnswers = {kYes};
  dialogs.saveAnswers = {path};
  Trigger("newAction");
  ASSERT_EQ(dialogs.saveRequests.size(), 1u);
  EXPECT_EQ(dialogs.saveRequests[0].initialName, QStringLiteral("Telvaro1"));
  EXPECT_EQ(dialogs.saveRequests[0].filter, QStringLiteral("Telvaro file (*.tlv)"));
  EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, QStringLiteral("tlv"));
  // The file holds the text although the code section is empty by now, so the save took place
  // before New emptied the window.
  EXPECT_EQ(Bytes(path), Utf16File(u"forward 100"));
  EXPECT_EQ(Code(), QString());
  EXPECT_EQ(form->document().FileName(), QString());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro"));
  EXPECT_TRUE(form->document().Saved());
}

TEST_F(FilesTest, SaveNamesTheFileInTheTitleAndTheDialogOffersTheLastName) {
  Type(QStringLiteral("forward 1"));
  const QString path = Path(QStringLiteral("a.tlv"));
  dialogs.saveAnswers = {path};
  Trigger("saveAction");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro - ") + path);
  EXPECT_EQ(form->document().FileName(), path);
  EXPECT_TRUE(form->document().Saved());
  // The text lands behind what is already there, giving "forward 1 right 2", and clears the saved
  // flag, without which the next save would write nothing.
  Type(QStringLiteral(" right 2"));
  EXPECT_FALSE(form->document().Saved());
  Trigger("saveAction");  // the file is known: no dialog
  EXPECT_EQ(dialogs.saveRequests.size(), 1u);
  EXPECT_EQ(Bytes(path), Utf16File(u"forward 1 right 2"));
  // The cancelled dialog is enough here, as only the name it was offered matters: the full path of
  // the last save, not the "Telvaro1" of an unnamed program.
  dialogs.saveAnswers = {QString()};
  Trigger("saveAsAction");
  EXPECT_EQ(dialogs.saveRequests.back().initialName, path);
}

TEST_F(FilesTest, CancellingTheSaveDialogDuringNewKeepsEverything) {
  Type(QStringLiteral("forward 10"));
  dialogs.askAnswers = {kYes};
  dialogs.saveAnswers = {QString()};
  Trigger("newAction");
  // A cancelled save dialog ends New before anything is emptied; going on would lose the text the
  // user had just asked to keep.
  EXPECT_EQ(Code(), QStringLiteral("forward 10"));
  EXPECT_FALSE(form->document().Saved());
  EXPECT_EQ(form->document().FileName(), QString());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro"));
}

TEST_F(FilesTest, DecliningDuringOpenAndCancellingTheOpenDialogKeepsTheOldName) {
  const QString path = Path(QStringLiteral("old.tlv"));
  WriteBytes(path, Utf16File(u"forward 5"));
  dialogs.openAnswers = {path};
  Trigger("openAction");
  // One typed letter makes the program unsaved, so that the second Open has to ask.
  Type(QStringLiteral("x"));
  dialogs.askAnswers = {kNo};
  dialogs.openAnswers = {QString()};
  Trigger("openAction");
  // No empties the code section before the open dialog appears, so cancelling that dialog does not
  // bring the text back. The name and title still belong to the old file.
  EXPECT_EQ(Code(), QString());
  EXPECT_EQ(form->document().FileName(), path);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro - ") + path);
}

// How the desktop opens a double-clicked file: `telvaro kvadrat.tlv`.
TEST_F(FilesTest, AProgramNamedOnTheCommandLineOpensAsWithOpen) {
  const QString square = Path(QStringLiteral("kvadrat.tlv"));
  WriteBytes(square, Utf16File(u"pendown repeat 4 [forward 100 right 90]"));
  form->document().OpenFile(square);
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(Code(), QStringLiteral("pendown repeat 4 [forward 100 right 90]"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro - ") + square);
  EXPECT_EQ(form->document().FileName(), square);
  EXPECT_TRUE(form->document().Saved());

  // A name relative to the working folder, with unsaved work in the window.
  Type(QStringLiteral("x"));
  const QString other = Path(QStringLiteral("other.tlv"));
  WriteBytes(other, Utf16File(u"home"));
  const QString workingFolder = QDir::currentPath();
  // The working folder belongs to the whole process, so it is put back right after the call and
  // before the checks.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  dialogs.askAnswers = {kNo};
  form->document().OpenFile(QStringLiteral("other.tlv"));
  QDir::setCurrent(workingFolder);
  // The list covers the first OpenFile too, which asked nothing; the single question comes from
  // the letter typed since.
  EXPECT_EQ(dialogs.QuestionTexts(), QStringList{QString::fromUtf8("Kodu yadda saxlamaq istəyirsiniz?")});
  ExpectYesNoConfirmation(dialogs.questions[0]);
  EXPECT_EQ(Code(), QStringLiteral("home"));
  // The relative name "other.tlv" was resolved against the working folder at opening time, so the
  // title shows the full path and stays right after the folder changes back.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro - ") + other);

  const QString missing = Path(QStringLiteral("missing.tlv"));
  form->document().OpenFile(missing);
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(missing));
  EXPECT_EQ(Code(), QStringLiteral("home"));
  // The failed open must not take over the missing name, or the next save would go to that path.
  EXPECT_EQ(form->document().FileName(), other);
}

TEST_F(FilesTest, SaveWithoutChangesWritesNothingEvenWhenTheFileIsGone) {
  const QString path = Path(QStringLiteral("gone.tlv"));
  WriteBytes(path, Utf16File(u"forward 5"));
  dialogs.openAnswers = {path};
  Trigger("openAction");
  // With the file removed, a write would show at once, because it would create the file again.
  ASSERT_TRUE(QFile::remove(path));
  Trigger("saveAction");
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FilesTest, SaveAsWritesAlsoWithoutChanges) {
  const QString first = Path(QStringLiteral("first.tlv"));
  WriteBytes(first, Utf16File(u"home"));
  dialogs.openAnswers = {first};
  Trigger("openAction");
  const QString second = Path(QStringLiteral("second.tlv"));
  dialogs.saveAnswers = {second};
  Trigger("saveAsAction");
  EXPECT_EQ(Bytes(second), Utf16File(u"home"));
  EXPECT_EQ(form->document().FileName(), second);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro - ") + second);
}

TEST_F(FilesTest, ProgramFileBytes) {
  struct Case {
    const char* name;
    QString code;
    QByteArray bytes;
  };
  // Line feeds in the editor become CR LF on disk, and none is added or dropped: "forward 100"
  // ends without a break, "forward 100\n" with exactly one. An empty program still gives a file of
  // two bytes, the FF FE mark.
  const Case cases[] = {
      {"empty", QString(), QByteArray("\xFF\xFE", 2)},
      {"one line", QStringLiteral("forward 100"), Utf16File(u"forward 100")},
      {"final line break", QStringLiteral("forward 100\n"), Utf16File(u"forward 100\r\n")},
      {"two lines", QStringLiteral("pendown\nright 90"), Utf16File(u"pendown\r\nright 90")},
      {"blank lines kept", QStringLiteral("\n\nhome\n\n"), Utf16File(u"\r\n\r\nhome\r\n\r\n")},
      {"letters", QString::fromUtf8("irəli 10 пиши \"ş\""), Utf16File(u"irəli 10 пиши \"ş\"")},
      {"no-break space", QString::fromUtf8("yaz \"a\u00A0b\""), Utf16File(u"yaz \"a\u00A0b\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QLatin1StringView(c.name) + QStringLiteral(".tlv"));
    SetCode(c.code);
    dialogs.saveAnswers = {path};
    // Save as writes even when nothing has changed and asks for a path each time, so each row gets
    // its own file.
    Trigger("saveAsAction");
    // Hex text makes a failed comparison readable byte by byte, including the mark and the zero
    // bytes.
    EXPECT_EQ(Bytes(path).toHex(' '), c.bytes.toHex(' '));
  }
}

TEST_F(FilesTest, OpenReadsUtf8AndLineFeedFilesAndSavesThemAsUtf16WithCrLf) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString code;
  };
  const QString letters = QString::fromUtf8("yaz \"ə ı ş ğ ö ü ç İ\"\nпиши \"Щука\"");
  // The encoding is recognised with or without the UTF-8 mark, and the mark does not become part
  // of the code. A lone CR counts as a line break as well, so "home\rclean" opens as two lines.
  const Case cases[] = {
      {"utf8 with mark", QByteArray("\xEF\xBB\xBF") + letters.toUtf8(), letters},
      {"utf8 without mark", letters.toUtf8(), letters},
      {"line feeds", QByteArray("pendown\nforward 10\nright 90\n"), QStringLiteral("pendown\nforward 10\nright 90\n")},
      {"lone carriage returns", QByteArray("home\rclean"), QStringLiteral("home\nclean")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QLatin1StringView(c.name) + QStringLiteral(".tlv"));
    WriteBytes(path, c.bytes);
    dialogs.openAnswers = {path};
    Trigger("openAction");
    EXPECT_EQ(Code(), c.code);
    EXPECT_TRUE(form->document().Saved());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro - ") + path);
    dialogs.saveAnswers = {path};
    Trigger("saveAsAction");
    // The expected file follows from the opened code: "home\nclean" must come back as
    // "home\r\nclean", whatever breaks the file had before.
    QString expected = c.code;
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // QString::utf16() returns a zero-terminated string of 16-bit units under another type name,
    // hence the cast.
    EXPECT_EQ(Bytes(path), Utf16File(reinterpret_cast<const char16_t*>(expected.utf16())));
  }
}

TEST_F(FilesTest, OpenResetsTheCanvasAndAnUnreadableFileChangesNothing) {
  Run(QStringLiteral("pendown forward 80"));
  ASSERT_FALSE(CanvasIsWhite(form->turtle()));
  ASSERT_TRUE(form->document().Saved() == false);
  // Yes leads through the save dialog to kept.tlv, and only then does the open dialog name a file
  // that does not exist.
  dialogs.askAnswers = {kYes};
  const QString saved = Path(QStringLiteral("kept.tlv"));
  dialogs.saveAnswers = {saved};
  dialogs.openAnswers = {Path(QStringLiteral("missing.tlv"))};
  Trigger("openAction");
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(Path(QStringLiteral("missing.tlv"))));
  EXPECT_FALSE(CanvasIsWhite(form->turtle()));
  // The name comes from the save that went before the failed open; that save stays valid.
  EXPECT_EQ(form->document().FileName(), saved);

  const QString other = Path(QStringLiteral("other.tlv"));
  WriteBytes(other, Utf16File(u"home"));
  dialogs.openAnswers = {other};
  Trigger("openAction");
  EXPECT_TRUE(CanvasIsWhite(form->turtle()));
  EXPECT_EQ(Code(), QStringLiteral("home"));
}

TEST_F(FilesTest, AFileLargerThanTheWindowOpensIsRefusedUnreadAndChangesNothing) {
  Run(QStringLiteral("pendown forward 80"));
  dialogs.saveAnswers = {Path(QStringLiteral("kept.tlv"))};
  Trigger("saveAction");
  QString title;
  // Connected after the save, so that the title change of the save itself is not recorded and any
  // text in title comes from a refused open.
  QObject::connect(&form->document(), &ProgramDocument::TitleChanged, [&title](const QString& t) { title = t; });

  const QString large = Path(QStringLiteral("large.tlv"));
  // One byte over the limit, the smallest size that must be refused.
  WriteBytes(large, QByteArray(kMaxWindowProgramBytes + 1, '\n'));
  for (const LanguageRow& row : kLanguageTable) {
    form->useLanguage(row.language);
    // Cleared for each language, so that the count of one and errors[0] belong to this round.
    dialogs.errors.clear();
    dialogs.openAnswers = {large};
    Trigger("openAction");
    ASSERT_EQ(dialogs.errors.size(), 1) << row.code;
    EXPECT_EQ(dialogs.errors[0], ProgramTooLargeError().In(row.language).arg(large, QStringLiteral("256"))) << row.code;
    EXPECT_EQ(Code(), QStringLiteral("pendown forward 80"));
    EXPECT_EQ(form->document().FileName(), Path(QStringLiteral("kept.tlv")));
    EXPECT_TRUE(form->document().Saved());
    EXPECT_FALSE(CanvasIsWhite(form->turtle()));
    EXPECT_TRUE(title.isEmpty());
  }

  // A file of the largest size opens, whole.
  QByteArray program = QByteArray("forward 1\n").repeated(kMaxWindowProgramBytes / 10);
  // Each line is 10 bytes and the division rounds down, so spaces fill the rest to reach the limit
  // exactly. With a limit of 1024, for example, 102 lines would give 1020 bytes and 4 spaces would
  // follow.
  program.append(kMaxWindowProgramBytes - program.size(), ' ');
  WriteBytes(large, program);
  dialogs.errors.clear();
  dialogs.openAnswers = {large};
  Trigger("openAction");
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(Code(), QString::fromLatin1(program));
  EXPECT_EQ(form->document().FileName(), large);
}

TEST_F(FilesTest, AFailedWriteIsReportedAndStopsTheCommand) {
  Type(QStringLiteral("forward 10"));
  // The folder does not exist, so the file cannot be created.
  const QString path = Path(QStringLiteral("no such folder/p.tlv"));
  dialogs.askAnswers = {kYes};
  dialogs.saveAnswers = {path};
  Trigger("newAction");
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(path));
  EXPECT_EQ(Code(), QStringLiteral("forward 10"));
  EXPECT_FALSE(form->document().Saved());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro"));
  // The close request ends there too: no exit question.
  dialogs.askAnswers = {kYes};
  dialogs.saveAnswers = {path};
  EXPECT_FALSE(form->close());
  // One save question from New and one from the close request; an exit question would be the
  // third.
  EXPECT_EQ(dialogs.questions.size(), 2u);
}

// A disk that fills up in the middle of a write: the file size limit makes
// every byte beyond it fail, as a full disk does.
class FileSizeLimit {
 public:
  // Lowers only the soft limit, which a process may raise again up to the untouched hard limit, so
  // the destructor can restore it. The limit holds for the whole process while the object lives.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error instead,
    // and this must be in place before the limit drops.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the steps in reverse order: the limit goes first, so that the old signal handling never
  // meets the low limit.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(FilesTest, AWriteThatFailsHalfwayKeepsTheOldFile) {
  const QString path = Path(QStringLiteral("precious.tlv"));
  const QByteArray old = Utf16File(u"pendown repeat 4 [forward 100 right 90]");
  WriteBytes(path, old);
  dialogs.openAnswers = {path};
  Trigger("openAction");
  // In UTF-16 these letters alone take 40000 bytes, far beyond the 4096 allowed below, so the
  // write starts and then breaks off.
  Type(QString(20000, QLatin1Char('x')));
  {
    // The block ends the limit right after the save, before the checks run.
    const FileSizeLimit limit(4096);
    Trigger("saveAction");
  }
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_EQ(Bytes(path), old);
  // The folder holds the old file and nothing else, so no half-written file stays behind either.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("precious.tlv")});
  EXPECT_FALSE(form->document().Saved());
}

// The small program of a pupil, changed and saved with Ctrl+S on a disk with
// no room left.
TEST_F(FilesTest, SaveOnAFullDiskKeepsTheFileSaysWhyAndExitStillAsks) {
  SmallDisk disk;
  const QString path = disk.Path(QStringLiteral("small.tlv"));
  const QByteArray old = Utf16File(u"forward 10");
  WriteBytes(path, old);
  dialogs.openAnswers = {path};
  Trigger("openAction");
  Type(QStringLiteral("0"));
  // Filled only now, since the old file had to fit on the disk first.
  disk.Fill();
  QTest::keyClick(form->codeEdit(), Qt::Key_S, Qt::ControlModifier);

  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(path)) << dialogs.errors[0].toStdString();
  EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("No space left on device"))) << dialogs.errors[0].toStdString();
  EXPECT_EQ(Bytes(path), old);
  EXPECT_FALSE(form->document().Saved());
  // Exit offers the save again; the pupil cancels and the window stays.
  dialogs.askAnswers = {kYes};
  // One answer is enough: the save fails again and ends the close request before the exit
  // question.
  EXPECT_FALSE(form->close());
  EXPECT_EQ(dialogs.QuestionTexts(), QStringList{QString::fromUtf8("Kodu yadda saxlamaq istəyirsiniz?")});
  // One error from Ctrl+S and one from the save on exit.
  EXPECT_EQ(dialogs.errors.size(), 2);
  EXPECT_EQ(Bytes(path), old);
}

TEST_F(FilesTest, OpenReadsOnlyRegularFiles) {
  const QString fifo = Path(QStringLiteral("pipe.tlv"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Saved under a name first, so that the opens below ask nothing and a wrongly changed name would
  // show.
  Type(QStringLiteral("forward 10"));
  dialogs.saveAnswers = {Path(QStringLiteral("kept.tlv"))};
  Trigger("saveAction");
  // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so reading
  // either could hang the window. The folder is the third kind that must be turned down.
  const QStringList notPrograms{fifo, dir.path(), QStringLiteral("/dev/zero")};
  for (const QString& path : notPrograms) {
    dialogs.errors.clear();
    dialogs.openAnswers = {path};
    Trigger("openAction");
    ASSERT_EQ(dialogs.errors.size(), 1) << path.toStdString();
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("not a regular file"))) << dialogs.errors[0].toStdString();
    EXPECT_EQ(Code(), QStringLiteral("forward 10"));
    EXPECT_EQ(form->document().FileName(), Path(QStringLiteral("kept.tlv")));
  }
}

TEST_F(FilesTest, ExitWithUnsavedChangesSavesThenForgetsTheNameButNotTheTitle) {
  Type(QStringLiteral("forward 10"));
  const QString path = Path(QStringLiteral("exit.tlv"));
  // Used in order: Yes to saving, then No to leaving.
  dialogs.askAnswers = {kYes, kNo};
  dialogs.saveAnswers = {path};
  EXPECT_FALSE(form->close());
  EXPECT_EQ(dialogs.QuestionTexts(), (QStringList{QString::fromUtf8("Kodu yadda saxlamaq istəyirsiniz?"),
                                                  QString::fromUtf8("Proqramdan çıxmaq istəyirsinizmi?")}));
  for (const FakeDialogs::Question& question : dialogs.questions) ExpectYesNoConfirmation(question);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Bytes(path), Utf16File(u"forward 10"));
  // The name is already gone when the exit question is refused, while the title still shows the
  // saved path.
  EXPECT_EQ(form->document().FileName(), QString());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro - ") + path);
}

TEST_F(FilesTest, CancellingTheSaveDialogOnExitStillAsksTheExitQuestion) {
  Type(QStringLiteral("forward 10"));
  dialogs.askAnswers = {kYes, kYes};
  dialogs.saveAnswers = {QString()};
  // Unlike New, closing goes on after a cancelled save dialog, and Yes to the second question
  // closes the window with the text unsaved.
  EXPECT_TRUE(form->close());
  EXPECT_EQ(dialogs.questions.size(), 2u);
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace telvaro::testing
