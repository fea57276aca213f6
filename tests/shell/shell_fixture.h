#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStringView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "shell/code_section/code_marks.h"
#include "shell/common/dialogs.h"
#include "shell/main_window/main_window.h"
#include "shell/runs/run_controller.h"
#include "support/qt_printers.h"

namespace telvaro::testing {

// Answers the window's dialogs from scripts and records what was asked. A
// question without a scripted answer fails the test.
class FakeDialogs : public DialogProvider {
 public:
  struct Question {
    QString message;
    DialogKind kind;
    QMessageBox::StandardButtons buttons;
    QStringList captions;
  };

  std::deque<QString> openAnswers;
  std::deque<QString> saveAnswers;
  // The filter each save dialog reports as chosen; its first filter when
  // none is scripted.
  std::deque<QString> filterAnswers;
  std::deque<QString> folderAnswers;
  std::deque<QMessageBox::StandardButton> askAnswers;
  std::function<std::unique_ptr<QPrinter>()> printer = [] { return std::unique_ptr<QPrinter>(); };

  std::vector<FileDialogSettings> openRequests;
  std::vector<FileDialogSettings> saveRequests;
  std::vector<Question> questions;
  QStringList errors;
  QStringList folderTitles;
  std::vector<QUrl> browsed;

  QStringList QuestionTexts() const {
    QStringList texts;
    for (const Question& q : questions) texts.append(q.message);
    return texts;
  }

  QString GetOpenFileName(QWidget*, const FileDialogSettings& settings) override {
    openRequests.push_back(settings);
    return Next(openAnswers, "open dialog");
  }
  QString GetSaveFileName(QWidget*, const FileDialogSettings& settings, QString* chosenFilter) override {
    saveRequests.push_back(settings);
    QString filter = settings.filter;
    if (!filterAnswers.empty()) {
      filter = filterAnswers.front();
      filterAnswers.pop_front();
    }
    if (chosenFilter) *chosenFilter = filter;
    return Next(saveAnswers, "save dialog");
  }
  QMessageBox::StandardButton Ask(QWidget*, const QString& message, DialogKind kind,
                                  QMessageBox::StandardButtons buttons, const QStringList& captions) override {
    questions.push_back({message, kind, buttons, captions});
    if (askAnswers.empty()) {
      ADD_FAILURE() << "unexpected question: " << message.toStdString();
      return QMessageBox::Cancel;
    }
    const auto answer = askAnswers.front();
    askAnswers.pop_front();
    return answer;
  }
  void Error(QWidget*, const QString& message) override { errors.append(message); }
  std::unique_ptr<QPrinter> DefaultPrinter() override { return printer(); }
  QString GetExistingFolder(QWidget*, const QString& title) override {
    folderTitles.append(title);
    return Next(folderAnswers, "folder dialog");
  }
  void OpenInBrowser(const QUrl& page) override { browsed.push_back(page); }

 private:
  static QString Next(std::deque<QString>& answers, const char* what) {
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected " << what;
      return {};
    }
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// A program file as the window writes it: UTF-16, little-endian, with its
// byte-order mark.
inline QByteArray Utf16File(QStringView text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

// A shown main window with scripted dialogs and a scratch folder.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<MainWindow>(dialogs);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    // The window is destroyed without its exit questions.
    form.reset();
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  QString Code() const { return form->codeEdit()->toPlainText(); }
  // An edit of the program, as typing makes it.
  void Type(const QString& text) { form->codeEdit()->insertPlainText(text); }
  void SetCode(const QString& text) {
    form->codeEdit()->selectAll();
    form->codeEdit()->insertPlainText(text);
  }
  // The code under each of `spans`.
  QStringList CodeUnder(const std::vector<CodeMarks::Span>& spans) const {
    QStringList parts;
    const QString code = Code();
    for (const CodeMarks::Span& span : spans) parts.append(code.mid(span.begin, span.end - span.begin));
    return parts;
  }
  // The code that the highlight of the statement being run covers.
  QStringList Highlighted() const { return CodeUnder(form->codeMarks().CurrentSpans()); }
  void Trigger(const char* action) { form->action(QLatin1StringView(action))->trigger(); }
  void Run(const QString& code) {
    SetCode(code);
    form->runProgram();
    LetFullSpeedRun();
  }
  // A full-speed stretch goes on from the event loop: this lets it run
  // until the run ends, pauses or slows down.
  void LetFullSpeedRun() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->runController().AtFullSpeed(); }, 30000));
  }
  static QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  static void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir dir;
  FakeDialogs dialogs;
  std::unique_ptr<MainWindow> form;
};

}  // namespace telvaro::testing
