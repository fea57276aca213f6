// The recovery copy of unsaved work: written a few seconds after a change,
// removed by a clean save, New, Open and exit, offered at the next start, and
// still there when the process is killed or the session ends. Each Telvaro
// keeps its own, and a start offers only those of Telvaros that have ended.

#include <QDateTime>
#include <QDir>
#include <QProcess>

#include <csignal>

#include "files/checked_file.h"
#include "shell/main_window/recovery.h"
#include "shell/shell_fixture.h"

namespace telvaro::testing {
namespace {

constexpr auto kYes = QMessageBox::Ok;
constexpr auto kNo = QMessageBox::Cancel;

void SetModified(const QString& path, const QDateTime& time) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

TEST(RecoveryCopyFormat, KeepsTheTextAndThePathWhateverTheyHold) {
  const RecoveredProgram cases[] = {
      {QString(), QString()},
      {QString::fromUtf8("/home/şagird/ev işi/kvadrat.tlv"),
       QString::fromUtf8("qələmiendir\nirəli 100\nпиши \"Щука\"\n")},
      {QStringLiteral("/tmp/a\nb%20c.tlv"), QStringLiteral("\n\n  ")},
  };
  for (const RecoveredProgram& c : cases) {
    const std::optional<RecoveredProgram> decoded = DecodeRecoveryCopy(EncodeRecoveryCopy(c));
    ASSERT_TRUE(decoded) << c.programPath.toStdString();
    EXPECT_EQ(decoded->programPath, c.programPath);
    EXPECT_EQ(decoded->text, c.text);
  }
  EXPECT_FALSE(DecodeRecoveryCopy(Utf16File(QStringLiteral("forward 10"))));
  EXPECT_FALSE(DecodeRecoveryCopy(EncodeRecoveryCopy({QStringLiteral("/p.tlv"), QString()}).chopped(1)));
}

TEST(RecoveryCopyFormat, KeepsLoneSurrogatesOfTheText) {
  // Halves of surrogate pairs on their own, as pasting or an input method
  // can leave them in the code section; a pair and text around them.
  const QString text = QStringLiteral("yaz \"") + QChar(0xD83D) + QStringLiteral("\"\n") + QChar(0xDE00) +
                       QStringLiteral("irəli 10 ") + QString::fromUtf8("\xF0\x9F\x90\xA2") + QChar(0xDBFF);
  const std::optional<RecoveredProgram> decoded =
      DecodeRecoveryCopy(EncodeRecoveryCopy({QStringLiteral("/tmp/a.tlv"), text}));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->programPath, QStringLiteral("/tmp/a.tlv"));
  EXPECT_EQ(decoded->text, text);
}

TEST(RecoveryCopyFormat, ReadsCopiesWrittenBeforeTheTextWasKeptInUtf16) {
  const QByteArray older = QByteArrayLiteral("Telvaro recovery copy 1\n%2Fhome%2F%C5%9Fagird%2Fa.tlv\n") +
                           QByteArray("qələmiendir\nвперед 100\n");
  const std::optional<RecoveredProgram> decoded = DecodeRecoveryCopy(older);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->programPath, QString::fromUtf8("/home/şagird/a.tlv"));
  EXPECT_EQ(decoded->text, QString::fromUtf8("qələmiendir\nвперед 100\n"));
}

// A main window whose recovery copies go to a data folder of the test's own.
class RecoveryTest : public ShellTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dataHome.isValid());
    oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    ASSERT_TRUE(RecoveryFolder().startsWith(dataHome.path()));
    ShellTest::SetUp();
  }
  void TearDown() override {
    ShellTest::TearDown();
    qputenv("XDG_DATA_HOME", oldDataHome);
  }

  static std::optional<RecoveredProgram> CopyAt(const QString& path) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, nullptr);
    return bytes ? DecodeRecoveryCopy(*bytes) : std::nullopt;
  }
  // This window's own copy.
  std::optional<RecoveredProgram> Copy() const { return CopyAt(form->document().RecoveryCopyPath()); }
  bool CopyShows(const QString& text) const {
    return QTest::qWaitFor([&] {
      const std::optional<RecoveredProgram> copy = Copy();
      return copy && copy->text == text;
    }, 5000);
  }
  bool CopyGone() const {
    return QTest::qWaitFor([this] { return !QFile::exists(form->document().RecoveryCopyPath()); }, 5000);
  }
  // The copies of other Telvaros, by file name.
  QStringList OtherCopies() const {
    QStringList names;
    for (const QString& name : QDir(RecoveryFolder()).entryList({QStringLiteral("unsaved-program*")}, QDir::Files))
      if (!name.endsWith(QStringLiteral(".lock")) &&
          name != QFileInfo(form->document().RecoveryCopyPath()).fileName())
        names.append(name);
    return names;
  }
  // A copy that Telvaro left behind before each one had its own.
  static void LeaveCopy(const RecoveredProgram& program) { LeaveCopyAt(OldRecoveryFilePath(), program); }
  static void LeaveCopyAt(const QString& path, const RecoveredProgram& program) {
    ASSERT_TRUE(QDir().mkpath(RecoveryFolder()));
    ASSERT_TRUE(WriteFileChecked(path, EncodeRecoveryCopy(program), nullptr));
  }
  static bool LeftCopyGone() { return !QFile::exists(OldRecoveryFilePath()); }

  QTemporaryDir dataHome;
  QByteArray oldDataHome;
};

TEST_F(RecoveryTest, UnsavedWorkIsCopiedWithinSecondsAndASaveRemovesTheCopy) {
  Type(QStringLiteral("pendown forward 100"));
  // Not on every key: the copy follows a little later.
  EXPECT_FALSE(QFile::exists(form->document().RecoveryCopyPath()));
  ASSERT_TRUE(CopyShows(QStringLiteral("pendown forward 100")));
  EXPECT_EQ(Copy()->programPath, QString());

  const QString path = Path(QStringLiteral("kvadrat.tlv"));
  dialogs.saveAnswers = {path};
  Trigger("saveAction");
  EXPECT_TRUE(CopyGone());

  // Later changes to a saved program: the copy names its file.
  Type(QString::fromUtf8(" sağa 90"));
  ASSERT_TRUE(CopyShows(QString::fromUtf8("pendown forward 100 sağa 90")));
  EXPECT_EQ(Copy()->programPath, path);
  Trigger("saveAction");
  EXPECT_TRUE(CopyGone());
}

TEST_F(RecoveryTest, NewOpenADeclinedSaveAndExitRemoveTheCopy) {
  const QString program = Path(QStringLiteral("other.tlv"));
  WriteBytes(program, Utf16File(QStringLiteral("home")));
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"new, declining to save", [&] {
         dialogs.askAnswers = {kNo};
         Trigger("newAction");
       }},
      {"new, saving", [&] {
         dialogs.askAnswers = {kYes};
         dialogs.saveAnswers = {Path(QStringLiteral("saved.tlv"))};
         Trigger("newAction");
       }},
      {"open, declining to save", [&] {
         dialogs.askAnswers = {kNo};
         dialogs.openAnswers = {program};
         Trigger("openAction");
       }},
      // Last: the window is closed after it.
      {"exit, declining to save", [&] {
         dialogs.askAnswers = {kNo, kYes};
         EXPECT_TRUE(form->close());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type(QStringLiteral(" forward 10"));
    ASSERT_TRUE(CopyShows(Code()));
    c.act();
    EXPECT_TRUE(dialogs.askAnswers.empty());
    EXPECT_TRUE(CopyGone());
  }
}

TEST_F(RecoveryTest, TheNextStartOffersACopyNewerThanItsFileAndRestoresItWithItsName) {
  const QString path = Path(QStringLiteral("kvadrat.tlv"));
  WriteBytes(path, Utf16File(QStringLiteral("forward 10")));
  SetModified(path, QDateTime::currentDateTime().addSecs(-3600));
  LeaveCopy({path, QString::fromUtf8("forward 10\nsağa 90")});

  dialogs.askAnswers = {kYes};
  form->document().OfferRecoveryCopy();
  ASSERT_EQ(dialogs.questions.size(), 1u);
  const FakeDialogs::Question& question = dialogs.questions[0];
  EXPECT_EQ(question.message,
            QString::fromUtf8("Saxlanılmamış kodun ehtiyat nüsxəsi tapıldı. Onu bərpa etmək istəyirsiniz?"));
  EXPECT_EQ(question.kind, DialogKind::Confirmation);
  EXPECT_EQ(question.buttons, QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(question.captions, (QStringList{QString::fromUtf8("Hə"), QStringLiteral("Yox")}));

  EXPECT_EQ(Code(), QString::fromUtf8("forward 10\nsağa 90"));
  EXPECT_EQ(form->document().FileName(), path);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro - ") + path);
  EXPECT_FALSE(form->document().Saved());
  // Still unsaved work: this Telvaro's copy holds it until the save.
  EXPECT_TRUE(CopyShows(QString::fromUtf8("forward 10\nsağa 90")));
  EXPECT_TRUE(LeftCopyGone());
  Trigger("saveAction");
  EXPECT_EQ(Bytes(path), Utf16File(QString::fromUtf8("forward 10\r\nsağa 90")));
  EXPECT_TRUE(CopyGone());
}

// Times say nothing about which is newer work: a save cut short by a kill or
// a full disk leaves a file newer than the copy that holds the whole text.
TEST_F(RecoveryTest, OnlyACopyThatDiffersFromItsFileIsOfferedAndADeclinedOneIsGone) {
  const QString path = Path(QStringLiteral("p.tlv"));
  struct Case {
    const char* name;
    QString programPath;
    std::optional<QByteArray> file;
    int fileAgeSeconds;  // < 0: the file is newer than the copy
    bool offered;
  };
  const QByteArray same = Utf16File(QStringLiteral("forward 10\r\nright 90"));
  const Case cases[] = {
      {"never saved", QString(), std::nullopt, 0, true},
      {"file gone", path, std::nullopt, 0, true},
      {"file older, other text", path, Utf16File(QStringLiteral("home")), 3600, true},
      {"file newer, other text", path, Utf16File(QStringLiteral("home")), -3600, true},
      {"file newer, cut to nothing", path, QByteArray(), -3600, true},
      {"file newer, cut short", path, same.left(8), -3600, true},
      {"file saved after the copy", path, same, -3600, false},
      {"file older, same text", path, same, 3600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs = FakeDialogs();
    QFile::remove(path);
    LeaveCopy({c.programPath, QStringLiteral("forward 10\nright 90")});
    if (c.file) {
      WriteBytes(path, *c.file);
      SetModified(path, QFileInfo(OldRecoveryFilePath()).lastModified().addSecs(-c.fileAgeSeconds));
    }
    if (c.offered) dialogs.askAnswers = {kNo};
    form->document().OfferRecoveryCopy();
    EXPECT_EQ(dialogs.questions.size(), c.offered ? 1u : 0u);
    EXPECT_EQ(Code(), QString());
    EXPECT_TRUE(form->document().Saved());
    EXPECT_TRUE(LeftCopyGone());
  }
  // Anything else in its place is no copy.
  ASSERT_TRUE(WriteFileChecked(OldRecoveryFilePath(), QByteArray("forward 10"), nullptr));
  form->document().OfferRecoveryCopy();
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_TRUE(LeftCopyGone());
}

TEST_F(RecoveryTest, EscapeKeepsACopyForTheNextStartAndEachIsOfferedInTurnNewestFirst) {
  const QString older = RecoveryFolder() + QStringLiteral("/unsaved-program-1-0badc0de");
  LeaveCopy({QString(), QStringLiteral("forward 1")});
  LeaveCopyAt(older, {QString(), QStringLiteral("forward 2")});
  SetModified(OldRecoveryFilePath(), QDateTime::currentDateTime());
  SetModified(older, QDateTime::currentDateTime().addSecs(-60));

  // Escape on the newer one, No on the older one.
  dialogs.askAnswers = {QMessageBox::NoButton, kNo};
  form->document().OfferRecoveryCopy();
  EXPECT_EQ(dialogs.questions.size(), 2u);
  EXPECT_EQ(Code(), QString());
  EXPECT_EQ(OtherCopies(), QStringList{QStringLiteral("unsaved-program")});

  // The next start offers the kept one again; the close box keeps it too.
  dialogs = FakeDialogs();
  dialogs.askAnswers = {QMessageBox::NoButton};
  form->document().OfferRecoveryCopy();
  EXPECT_EQ(OtherCopies(), QStringList{QStringLiteral("unsaved-program")});
  dialogs = FakeDialogs();
  dialogs.askAnswers = {kYes};
  form->document().OfferRecoveryCopy();
  EXPECT_EQ(Code(), QStringLiteral("forward 1"));
  EXPECT_EQ(OtherCopies(), QStringList());
}

// A Telvaro started with unsaved work, as the recovery test's child.
class OtherTelvaro {
 public:
  OtherTelvaro(const QString& dataHome, const QString& program) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TELVARO_RECOVERY_CHILD), {program});
  }
  ~OtherTelvaro() {
    process.kill();
    process.waitForFinished(10000);
  }
  // The child says "ready" once its window holds the program.
  bool Ready() { return process.waitForReadyRead(10000) && process.readAll().startsWith("ready"); }

  QProcess process;
};

// Another Telvaro holds unsaved work: while it runs its copy is neither
// offered nor touched (two windows open at once, or a .tlv double-clicked
// while Telvaro is open); killed with SIGKILL, as by a crash, the task
// manager or a power cut, its work is offered at the next start.
TEST_F(RecoveryTest, OnlyTheWorkOfATelvaroThatHasEndedIsOffered) {
  const QString program = QString::fromUtf8("qələmiendir\ntəkrarla 4 [irəli 100 sağa 90]");
  OtherTelvaro other(dataHome.path(), program);
  ASSERT_TRUE(other.Ready());
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const QStringList copies = OtherCopies();
    return copies.size() == 1 && CopyAt(RecoveryFolder() + QLatin1Char('/') + copies[0]);
  }, 10000));
  const QString otherCopy = RecoveryFolder() + QLatin1Char('/') + OtherCopies().constFirst();
  const QByteArray bytes = Bytes(otherCopy);

  form->document().OfferRecoveryCopy();
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(Bytes(otherCopy), bytes);
  EXPECT_EQ(other.process.state(), QProcess::Running);

  other.process.kill();
  ASSERT_TRUE(other.process.waitForFinished(10000));
  EXPECT_EQ(other.process.exitStatus(), QProcess::CrashExit);
  dialogs.askAnswers = {kYes};
  form->document().OfferRecoveryCopy();
  EXPECT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(Code(), program);
  EXPECT_FALSE(form->document().Saved());
  EXPECT_FALSE(QFile::exists(otherCopy));
}

// The desktop ends the session (logout, shutdown, kill, a closed terminal)
// right after the pupil typed: the work is copied before Telvaro ends.
TEST_F(RecoveryTest, TheEndOfTheSessionCopiesUnsavedWorkAtOnce) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    const QString program = QStringLiteral("pendown forward %1").arg(signal);
    OtherTelvaro other(dataHome.path(), program);
    ASSERT_TRUE(other.Ready());
    ASSERT_EQ(::kill(pid_t(other.process.processId()), signal), 0);
    ASSERT_TRUE(other.process.waitForFinished(10000));
    EXPECT_EQ(other.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.process.exitCode(), 128 + signal);
    dialogs = FakeDialogs();
    dialogs.askAnswers = {kYes};
    form->document().OfferRecoveryCopy();
    EXPECT_EQ(Code(), program);
    form->document().DropUnsavedWork();
  }
}

}  // namespace
}  // namespace telvaro::testing
