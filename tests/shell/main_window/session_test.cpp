// A pupil's session from the keyboard, in each language: type a program,
// run it, save it, start anew, open it again, run it again, save the
// picture and print it.

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QToolButton>

#include "shell/drawing_panel/drawing_panel.h"
#include "shell/shell_fixture.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

using SessionTest = ShellTest;

// One line, so the text read back from the file can be compared without regard to line ends. The
// 36 turns of 170 degrees make 6120, 17 full circles, so the star closes where it began. The words
// are English in each round: the button changes the window's language, and the run must not depend
// on it.
const char* const kProgram = "pendown repeat 36 [forward 100 right 170]";

// Counts each pixel that is not pure white, whatever its colour, so 0 means a blank canvas and two
// equal counts stand for the same drawing.
int DarkPixels(Turtle& turtle) {
  int dark = 0;
  const QImage& canvas = turtle.Canvas();
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.pixel(x, y) != qRgb(255, 255, 255)) ++dark;
  return dark;
}

TEST_F(SessionTest, APupilsSessionInEachLanguage) {
  struct Case {
    const char* language;  // the tool button that switches to it
    const char* saveQuestion;
    const char* exitQuestion;
  };
  const Case cases[] = {
      {"azerbaijaniButton", "Kodu yadda saxlamaq istəyirsiniz?", "Proqramdan çıxmaq istəyirsinizmi?"},
      {"russianButton", "Вы хотите сохранить код?", "Вы хотите выйти из программы?"},
      {"englishButton", "Do you want to save the code?", "Do you want to exit the program?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const QString name = QLatin1StringView(c.language);
    QTest::mouseClick(form->findChild<QToolButton*>(name), Qt::LeftButton);
    // Drops the answers, questions and errors of the round before, so the checks below see only
    // what this language's round has asked.
    dialogs = FakeDialogs();
    form->codeEdit()->setFocus();
    QTest::keyClicks(form->codeEdit(), QLatin1StringView(kProgram));
    QTest::keyClick(form.get(), Qt::Key_F9);
    LetFullSpeedRun();
    // Taken only once the run has finished, and kept to compare with the run of the reopened file.
    const int drawn = DarkPixels(form->turtle());
    EXPECT_GT(drawn, 2000);  // 36 lines of 100 pixels, crossing each other
    EXPECT_EQ(form->messageView()->toPlainText(), QString());

    const QString program = Path(name + QStringLiteral(".tlv"));
    dialogs.saveAnswers = {program};
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro - ") + program);

    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->codeEdit()->toPlainText(), QString());
    // New wipes the drawing as well as the code; otherwise the second run would draw over the
    // first and its count would prove nothing.
    EXPECT_EQ(DarkPixels(form->turtle()), 0);

    dialogs.openAnswers = {program};
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(form->codeEdit()->toPlainText(), QLatin1StringView(kProgram));
    QTest::keyClick(form.get(), Qt::Key_F9);
    LetFullSpeedRun();
    EXPECT_EQ(DarkPixels(form->turtle()), drawn);

    const QString picture = Path(name + QStringLiteral(".jpg"));
    dialogs.saveAnswers = {picture};
    form->action(QStringLiteral("savePictureAction"))->trigger();
    // The picture is decoded by a separate program, not by Qt's own JPEG reader, and comes back as
    // a PPM image whose size must be the panel's.
    QProcess djpeg;
    djpeg.start(QStringLiteral(TELVARO_DJPEG), {QStringLiteral("-pnm"), picture});
    ASSERT_TRUE(djpeg.waitForFinished(10000));
    EXPECT_EQ(QImage::fromData(djpeg.readAllStandardOutput(), "PPM").size(), form->drawingPanel()->size());

    const QString pdf = Path(name + QStringLiteral(".pdf"));
    // The path is captured by value because the function is stored in the dialogs and called
    // later, when the print command asks for a printer.
    dialogs.printer = [pdf] {
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(pdf);
      return printer;
    };
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // Edited and left for the next language: New asks in this one.
    QTest::keyClicks(form->codeEdit(), QStringLiteral(" "));
    // Cancel is the No button here: the edit is thrown away, so the next round types into an empty
    // code section and closing has no unsaved work to ask about.
    dialogs.askAnswers = {QMessageBox::Cancel};
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    // The list covers the whole round, so a single entry also shows that the earlier New and Open,
    // coming after a save, asked nothing.
    EXPECT_EQ(dialogs.QuestionTexts(), QStringList{QString::fromUtf8(c.saveQuestion)});

    // Closing asks the exit question in this language; No keeps the window.
    dialogs = FakeDialogs();
    dialogs.askAnswers = {QMessageBox::Cancel};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(dialogs.QuestionTexts(), QStringList{QString::fromUtf8(c.exitQuestion)});
  }
}

}  // namespace
}  // namespace telvaro::testing
