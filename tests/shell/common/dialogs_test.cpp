/*
 * Checks message boxes at three levels. BuildMessageDialog's box is inspected without being run,
 * for its captions, icon, blank title and default and escape buttons. ShowMessageDialog and
 * WidgetDialogProvider::Ask block until the box is answered, so a timer set beforehand operates
 * the box from within its event loop. The two differ on Escape: with Ok and Cancel,
 * ShowMessageDialog returns Cancel, while Ask returns NoButton, so its caller can tell a refusal
 * from a box that was put away.
 */
#include "shell/common/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace telvaro {
namespace {

// The title bar shows nothing. An empty title would not do: the desktop's
// platform layer then shows the application's name ("Telvaro") instead.
void ExpectBlankTitle(const QWidget& window) {
  EXPECT_FALSE(window.windowTitle().isEmpty());
  // A title of blanks alone passes: it is not empty, but nothing is left of it after trimming.
  EXPECT_TRUE(window.windowTitle().trimmed().isEmpty()) << window.windowTitle().toStdString();
}

TEST(ShowMessageDialog, QuestionsCaptionTheirOkAndCancelButtonsAsAYesNoPair) {
  // Captions are matched to the buttons in order, so the first goes to Ok and the second to
  // Cancel. The answers are still read as Ok and Cancel, whatever the buttons say.
  const auto box =
      BuildMessageDialog(nullptr, QStringLiteral("Kodu yadda saxlamaq istəyirsiniz?"), DialogKind::Confirmation,
                         QMessageBox::Ok | QMessageBox::Cancel, {QString::fromUtf8("Hə"), QStringLiteral("Yox")});
  ExpectBlankTitle(*box);
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  ASSERT_EQ(box->buttons().size(), 2);
  EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QString::fromUtf8("Hə"));
  EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Yox"));
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
  EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
}

TEST(ShowMessageDialog, ANoticeWithOkAloneIgnoresExtraCaptions) {
  const auto box = BuildMessageDialog(nullptr, QStringLiteral("notice"), DialogKind::Information, QMessageBox::Ok,
                                      {QStringLiteral("Tamam"), QStringLiteral("extra")});
  ASSERT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("Tamam"));
  // With a single button, Escape has nothing else to choose and gives the same answer as Enter.
  EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Ok));
  EXPECT_EQ(box->icon(), QMessageBox::Information);
  ExpectBlankTitle(*box);
}

TEST(ShowMessageDialog, ButtonsBeyondTheCaptionsKeepTheirStandardText) {
  const auto box = BuildMessageDialog(nullptr, QStringLiteral("?"), DialogKind::Warning,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, {QStringLiteral("J")});
  EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("J"));
  // Compared with the text of a fresh box, because the standard caption can depend on the platform
  // and the translation in use.
  EXPECT_EQ(box->button(QMessageBox::No)->text(), QMessageBox().addButton(QMessageBox::No)->text());
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
  // Escape belongs to Cancel although it is the third button here, so its place in the row does
  // not decide.
  EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
}

// Presses `key` in the modal box as soon as it is shown.
void PressInModalBox(Qt::Key key) {
  // A real timer: a zero one may fire while exec() shows the box, before
  // its event loop runs.
  QTimer::singleShot(10, [key] {
    QWidget* box = QApplication::activeModalWidget();
    // Without a modal box the key is simply not sent.
    if (box) QTest::keyClick(box, key);
  });
}

TEST(ShowMessageDialog, EnterAnswersWithTheFirstButtonAndEscapeWithTheSecond) {
  const QStringList captions{QStringLiteral("Yes"), QStringLiteral("No")};
  // Has to come before ShowMessageDialog, which does not return until the box is answered.
  PressInModalBox(Qt::Key_Return);
  EXPECT_EQ(ShowMessageDialog(nullptr, QStringLiteral("q"), DialogKind::Confirmation,
                              QMessageBox::Ok | QMessageBox::Cancel, captions),
            QMessageBox::Ok);
  PressInModalBox(Qt::Key_Escape);
  EXPECT_EQ(ShowMessageDialog(nullptr, QStringLiteral("q"), DialogKind::Confirmation,
                              QMessageBox::Ok | QMessageBox::Cancel, captions),
            QMessageBox::Cancel);
}

// The windows' questions tell an answer from a box put away unanswered: the
// save question cancels its command on Escape and the close box.
TEST(WidgetDialogProvider, EscapeAndTheCloseBoxAnswerNeitherButton) {
  // Each case operates the box in one way and names the answer Ask must give. Closing goes through
  // the window handle, which exists by then because the box is already on the screen.
  const struct {
    const char* how;
    std::function<void(QMessageBox&)> act;
    QMessageBox::StandardButton answer;
  } cases[] = {
      {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, QMessageBox::Ok},
      {"first button", [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); },
       QMessageBox::Ok},
      {"second button",
       [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Cancel), Qt::LeftButton); },
       QMessageBox::Cancel},
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, QMessageBox::NoButton},
      {"close box", [](QMessageBox& box) { box.windowHandle()->close(); }, QMessageBox::NoButton},
  };
  WidgetDialogProvider dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Capturing the case by reference works because the timer fires while Ask is still blocking in
    // this same pass of the loop.
    QTimer::singleShot(10, [&c] {
      // The cast gives null when no modal widget is open or it is no message box, and then nothing
      // is done.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) c.act(*box);
    });
    EXPECT_EQ(dialogs.Ask(nullptr, QStringLiteral("q"), DialogKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel,
                          {QStringLiteral("Yes"), QStringLiteral("No")}),
              c.answer);
  }
}

}  // namespace
}  // namespace telvaro
