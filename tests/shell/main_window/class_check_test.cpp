// File ▸ Check a class: the folder and the model are asked for, the report
// runs beside the window's event loop with a progress dialog that can end
// it, and the finished page is handed to the browser.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>

#include "shell/shell_fixture.h"

namespace telvaro::testing {
namespace {

// A main window with a real runner program and an empty class folder. Answers to the dialogs are
// queued before the command is triggered, and the outcome is read from what the fixture's dialogs
// recorded.
class ClassCheckTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    form->SetClassRunner(QStringLiteral(TELVARO_RUNNER));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("class"))));
  }
  // The file is closed when this returns, so the text is on disk before a test starts the check.
  void WriteProgram(const QString& name, const QByteArray& text) {
    QFile file(Path(QStringLiteral("class/") + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Looked up afresh at each call, so it turns null once the dialog is gone. The tests wait for
  // that, which a kept pointer could not show.
  QProgressDialog* Progress() const { return form->findChild<QProgressDialog*>(QStringLiteral("classProgress")); }
  // This folder lies outside the test's own directory, so reports of earlier tests can still be in
  // it.
  static QString Reports() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Reports");
  }
};

TEST_F(ClassCheckTest, MakesTheReportAndOpensItInTheBrowser) {
  form->ApplyLanguage(Language::Russian);
  // Cancelling the folder asks nothing more.
  dialogs.folderAnswers = {QString()};
  Trigger("checkClassAction");
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(dialogs.folderTitles, QStringList{QString::fromUtf8("Выберите папку с программами класса")});

  WriteProgram(QStringLiteral("model.tlv"), "pendown repeat 4 [forward 50 right 90]");
  WriteProgram(QStringLiteral("anar.tlv"), "pendown repeat 3 [forward 50 right 90]");
  // The misspelt command makes this the one program that finishes with a message, which is the
  // count of 1 looked for in the page.
  WriteProgram(QStringLiteral("boris.tlv"), "pendown forwrd 50");
  dialogs.folderAnswers = {Path(QStringLiteral("class"))};
  dialogs.askAnswers = {QMessageBox::Yes};
  dialogs.openAnswers = {Path(QStringLiteral("class/model.tlv"))};
  Trigger("checkClassAction");
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].message, QString::fromUtf8("Сравнить рисунки с рисунком программы-образца?"));
  // The command returns while the programs are still running, so the dialog can be examined here
  // before any result is in.
  ASSERT_NE(Progress(), nullptr);
  EXPECT_TRUE(Progress()->isVisible());
  EXPECT_TRUE(Progress()->labelText().startsWith(QString::fromUtf8("Проверка программ: ")));
  EXPECT_EQ(Progress()->findChild<QPushButton*>()->accessibleName(), QString::fromUtf8("Отмена"));

  QTRY_COMPARE_WITH_TIMEOUT(dialogs.browsed.size(), std::size_t(1), 60000);
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
  // Waited for rather than checked at once, as the dialog may be deleted only after the page was
  // handed over.
  QTRY_COMPARE(Progress(), nullptr);
  const QString page = dialogs.browsed[0].toLocalFile();
  EXPECT_TRUE(page.startsWith(Reports())) << page.toStdString();
  QFile file(page);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(html.contains(QString::fromUtf8("Выполнена с сообщениями: 1"))) << html.toStdString();
  EXPECT_TRUE(html.contains(QString::fromUtf8("Сходство: 100")));
  // The model lies in the class folder as well, so it gets an article beside the two pupils'
  // programs.
  EXPECT_EQ(html.count(QStringLiteral("<article")), 3);
  // Nothing was written into the class's folder.
  EXPECT_EQ(QDir(Path(QStringLiteral("class"))).entryList(QDir::Files).size(), 3);
}

TEST_F(ClassCheckTest, CancellingEndsTheRunsAndOpensNothing) {
  // Two billion turns keep both programs running until the button is clicked, so the runs cannot
  // simply finish first.
  WriteProgram(QStringLiteral("endless.tlv"), "repeat 2000000000 [right 1]");
  WriteProgram(QStringLiteral("endless2.tlv"), "repeat 2000000000 [left 1]");
  dialogs.folderAnswers = {Path(QStringLiteral("class"))};
  dialogs.askAnswers = {QMessageBox::No};
  // Taken before the run, so that removing these names from the later listing leaves just the
  // folder this run made.
  const QStringList earlier = QDir(Reports()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  Trigger("checkClassAction");
  ASSERT_NE(Progress(), nullptr);
  QTest::mouseClick(Progress()->findChild<QPushButton*>(), Qt::LeftButton);
  QTRY_COMPARE(Progress(), nullptr);
  // Gives a late result time to arrive, so that a page opened after the cancelling would be
  // noticed.
  QTest::qWait(100);
  EXPECT_TRUE(dialogs.browsed.empty());
  EXPECT_TRUE(dialogs.errors.isEmpty());
  QStringList made = QDir(Reports()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& report : earlier) made.removeOne(report);
  ASSERT_EQ(made.size(), 1);
  // The report's folder is made at the start, but a cancelled run must leave no page in it.
  EXPECT_FALSE(QFile::exists(Reports() + u'/' + made[0] + QStringLiteral("/index.html")));
  EXPECT_TRUE(form->action(QStringLiteral("checkClassAction"))->isEnabled());
}

TEST_F(ClassCheckTest, AReportThatCannotBeWrittenSaysWhere) {
  WriteProgram(QStringLiteral("a.tlv"), "forward 1");
  // A file where the reports' folder should be.
  QDir().mkpath(QFileInfo(Reports()).path());
  // Earlier tests may have left a real folder here, and a file cannot be created under the same
  // name until it is gone.
  QDir(Reports()).removeRecursively();
  QFile blocker(Reports());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  dialogs.folderAnswers = {Path(QStringLiteral("class"))};
  dialogs.askAnswers = {QMessageBox::No};
  Trigger("checkClassAction");
  // Removed before the first ASSERT, which could leave the test early and let the file block the
  // reports of later tests.
  QFile::remove(Reports());
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("\"") + Reports())) << dialogs.errors[0].toStdString();
  EXPECT_TRUE(dialogs.browsed.empty());
  EXPECT_EQ(Progress(), nullptr);
}

TEST_F(ClassCheckTest, AMissingRunnerIsNamedInsteadOfACrashOnEveryCard) {
  WriteProgram(QStringLiteral("a.tlv"), "forward 1");
  form->ApplyLanguage(Language::English);
  // Replaces the working runner from SetUp with a path where nothing exists.
  form->SetClassRunner(Path(QStringLiteral("nowhere/telvaro-run")));
  dialogs.folderAnswers = {Path(QStringLiteral("class"))};
  dialogs.askAnswers = {QMessageBox::No};
  Trigger("checkClassAction");
  // Comparing the whole list also proves that the failure is reported just once.
  EXPECT_EQ(dialogs.errors,
            QStringList{QStringLiteral("Cannot start the program \"%1\": no such program").arg(Path(QStringLiteral("nowhere/telvaro-run")))});
  EXPECT_EQ(Progress(), nullptr);
}

}  // namespace
}  // namespace telvaro::testing
