// The save and exit questions of the real dialogs, answered with keys, the
// close box and clicks: only an answer gives work away, and only once the
// command it serves goes ahead.

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <vector>

#include "shell/code_section/code_edit.h"
#include "shell/common/captions.h"
#include "shell/common/dialogs.h"
#include "shell/main_window/main_window.h"
#include "shell/shell_fixture.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

// How the pupil ends a question box.
enum class Reply { Yes, No, Escape, CloseBox };

const char* Name(Reply reply) {
  switch (reply) {
    case Reply::Yes:
      return "Yes";
    case Reply::No:
      return "No";
    case Reply::Escape:
      return "Escape";
    case Reply::CloseBox:
      return "close box";
  }
  return "?";
}

// Answers the modal windows as they come, one reply each, and records the
// text of each message box. A window beyond the replies is recorded as ""
// and closed, so that a test never waits on a box it did not expect.
class ModalAnswerer : public QObject {
 public:
  explicit ModalAnswerer(std::vector<Reply> replies) : replies_(std::move(replies)) {
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Look);
    timer_.start(20);
  }

  QStringList seen;

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_) return;
    last_ = modal;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || next_ == replies_.size()) {
      seen.append(box ? box->text() : QString());
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      return;
    }
    seen.append(box->text());
    switch (replies_[next_++]) {
      case Reply::Yes:
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        break;
      case Reply::No:
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        break;
      case Reply::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
      case Reply::CloseBox:
        box->windowHandle()->close();
        break;
    }
  }

  std::vector<Reply> replies_;
  std::size_t next_ = 0;
  QWidget* last_ = nullptr;
  QTimer timer_;
};

bool HasDrawing(Turtle& turtle) {
  const QImage& canvas = turtle.Canvas();
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

class QuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<MainWindow>(dialogs);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  // Unsaved work with a drawing and a message, in `language`.
  void MakeWork(Language language) {
    form->useLanguage(language);
    form->codeEdit()->setFocus();
    QTest::keyClicks(form->codeEdit(), QStringLiteral("pendown forward 100 abc"));
    form->runProgram();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Running(); }, 10000));
    ASSERT_TRUE(HasDrawing(form->turtle()));
    ASSERT_FALSE(form->messageView()->toPlainText().isEmpty());
  }

  void Exit() { form->action(QStringLiteral("exitAction"))->trigger(); }

  void ExpectWorkKept() {
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->codeEdit()->toPlainText(), QStringLiteral("pendown forward 100 abc"));
    EXPECT_FALSE(form->document().Saved());
    EXPECT_TRUE(HasDrawing(form->turtle()));
    EXPECT_FALSE(form->messageView()->toPlainText().isEmpty());
  }

  WidgetDialogProvider dialogs;
  std::unique_ptr<MainWindow> form;
};

TEST_F(QuestionsTest, EscapeOrTheCloseBoxOnTheSaveQuestionCancelsNewOpenAndExit) {
  const struct {
    const char* command;
    std::function<void(MainWindow&)> give;
  } commands[] = {
      {"New", [](MainWindow& window) { QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier); }},
      {"Open", [](MainWindow& window) { QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier); }},
      // The platform of the tests has no standard key for it.
      {"Exit", [](MainWindow& window) { window.action(QStringLiteral("exitAction"))->trigger(); }},
  };
  for (const Language language : {Language::Azerbaijani, Language::Russian, Language::English}) {
    for (const auto& command : commands) {
      for (const Reply reply : {Reply::Escape, Reply::CloseBox}) {
        SCOPED_TRACE(std::string(command.command) + ", " + Name(reply) + ", " + RowOf(language).code);
        form = std::make_unique<MainWindow>(dialogs);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        MakeWork(language);
        ModalAnswerer answerer({reply});
        command.give(*form);
        // Neither the open dialog nor the exit question follows.
        EXPECT_EQ(answerer.seen, QStringList{SaveQuestion().In(language)});
        ExpectWorkKept();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro"));
      }
    }
  }
}

TEST_F(QuestionsTest, DecliningToSaveOnExitGivesTheWorkAwayOnlyWithTheExit) {
  MakeWork(Language::English);
  {
    ModalAnswerer stay({Reply::No, Reply::No});
    Exit();
    EXPECT_EQ(stay.seen, (QStringList{SaveQuestion().In(Language::English), ExitQuestion().In(Language::English)}));
    ExpectWorkKept();
  }
  {
    ModalAnswerer escape({Reply::No, Reply::Escape});
    Exit();
    EXPECT_EQ(escape.seen.size(), 2);
    ExpectWorkKept();
  }
  ModalAnswerer leave({Reply::No, Reply::Yes});
  Exit();
  EXPECT_EQ(leave.seen.size(), 2);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->codeEdit()->toPlainText(), QString());
}

TEST_F(QuestionsTest, NoOnTheSaveQuestionOfNewEmptiesTheWindowGutterAndAll) {
  MakeWork(Language::Azerbaijani);
  // Three-digit line numbers need a wider gutter than the empty code's one.
  auto* code = static_cast<CodeEdit*>(form->codeEdit());
  const int narrow = code->gutter()->width();
  code->appendPlainText(QStringLiteral("\n").repeated(120));
  ASSERT_GT(code->gutter()->width(), narrow);
  ModalAnswerer answerer({Reply::No});
  QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(answerer.seen, QStringList{SaveQuestion().In(Language::Azerbaijani)});
  EXPECT_EQ(code->toPlainText(), QString());
  EXPECT_EQ(form->messageView()->toPlainText(), QString());
  EXPECT_FALSE(HasDrawing(form->turtle()));
  EXPECT_EQ(code->gutter()->width(), narrow);
}

}  // namespace
}  // namespace telvaro::testing
