// The recovery copy of unsaved work: written a few seconds after a change,
// removed by a clean save, New, Open and exit, offered at the next start, and
// still there when the process is killed.

#include <QDateTime>
#include <QDir>
#include <QProcess>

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
    ASSERT_TRUE(RecoveryFilePath().startsWith(dataHome.path()));
    ShellTest::SetUp();
  }
  void TearDown() override {
    ShellTest::TearDown();
    qputenv("XDG_DATA_HOME", oldDataHome);
  }

  static std::optional<RecoveredProgram> Copy() {
    const std::optional<QByteArray> bytes = ReadRegularFile(RecoveryFilePath(), nullptr);
    return bytes ? DecodeRecoveryCopy(*bytes) : std::nullopt;
  }
  static bool CopyShows(const QString& text) {
    return QTest::qWaitFor([&] {
      const std::optional<RecoveredProgram> copy = Copy();
      return copy && copy->text == text;
    }, 5000);
  }
  static bool CopyGone() {
    return QTest::qWaitFor([] { return !QFile::exists(RecoveryFilePath()); }, 5000);
  }
  static void LeaveCopy(const RecoveredProgram& program) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(RecoveryFilePath()).path()));
    ASSERT_TRUE(WriteFileChecked(RecoveryFilePath(), EncodeRecoveryCopy(program), nullptr));
  }

  QTemporaryDir dataHome;
  QByteArray oldDataHome;
};

TEST_F(RecoveryTest, UnsavedWorkIsCopiedWithinSecondsAndASaveRemovesTheCopy) {
  Type(QStringLiteral("pendown forward 100"));
  // Not on every key: the copy follows a little later.
  EXPECT_FALSE(QFile::exists(RecoveryFilePath()));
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
  // Still unsaved work: the copy stays until the save.
  EXPECT_TRUE(CopyShows(QString::fromUtf8("forward 10\nsağa 90")));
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
      SetModified(path, QFileInfo(RecoveryFilePath()).lastModified().addSecs(-c.fileAgeSeconds));
    }
    if (c.offered) dialogs.askAnswers = {kNo};
    form->document().OfferRecoveryCopy();
    EXPECT_EQ(dialogs.questions.size(), c.offered ? 1u : 0u);
    EXPECT_EQ(Code(), QString());
    EXPECT_TRUE(form->document().Saved());
    EXPECT_TRUE(CopyGone());
  }
  // Anything else in its place is no copy.
  ASSERT_TRUE(WriteFileChecked(RecoveryFilePath(), QByteArray("forward 10"), nullptr));
  form->document().OfferRecoveryCopy();
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_TRUE(CopyGone());
}

// Another Telvaro holds unsaved work and is killed with SIGKILL, as by a
// crash, the task manager or a power cut: this one offers the work back.
TEST_F(RecoveryTest, WorkOfAKilledTelvaroIsOfferedAtTheNextStart) {
  const QString program = QString::fromUtf8("qələmiendir\ntəkrarla 4 [irəli 100 sağa 90]");
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QStringLiteral(TELVARO_RECOVERY_CHILD), {program});
  ASSERT_TRUE(child.waitForStarted(10000));
  const bool copied = CopyShows(program);
  EXPECT_EQ(child.state(), QProcess::Running);
  child.kill();
  ASSERT_TRUE(child.waitForFinished(10000));
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  ASSERT_TRUE(copied);

  dialogs.askAnswers = {kYes};
  form->document().OfferRecoveryCopy();
  EXPECT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(Code(), program);
  EXPECT_FALSE(form->document().Saved());
}

}  // namespace
}  // namespace telvaro::testing
