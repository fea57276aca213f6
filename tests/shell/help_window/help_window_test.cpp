// The help window as the Help menu and F1 open it, and the about window of
// the About command.

#include "shell/help_window/help_window.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include "files/checked_file.h"
#include "help/rtf_document_builder.h"
#include "help/rtf_reader.h"
#include "interpreter/keywords.h"
#include "shell/help_window/about_window.h"
#include "shell/shell_fixture.h"

namespace telvaro::testing {
namespace {

// One help file per language, each naming its language in its own letters.
const QByteArray kAzerbaijaniRtf = "{\\rtf1\\ansi {\\b Az\\u601?rbaycan}\\par k\\u246?m\\u601?k}";
const QByteArray kRussianRtf = "{\\rtf1\\ansi {\\b \\u1056?\\u1091?\\u1089?\\u1089?\\u1082?\\u1080?\\u1081?}\\par}";
const QByteArray kEnglishRtf = "{\\rtf1\\ansi {\\b English}\\par help}";

// A long reference: filler pages, then the section of `forward`, with the
// word also opening an example and a table cell before it.
QByteArray ReferenceRtf() {
  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Sans;}}\\fs22 ";
  // Enough text to push the section well below the first screen, so that reaching it needs a
  // scroll.
  for (int i = 0; i < 60; ++i) rtf += "Filler paragraph " + QByteArray::number(i) + " about the turtle.\\par ";
  // A paragraph that begins with the word but is an example, not a heading. A search that took the
  // first paragraph starting with `forward` would stop here.
  rtf += "forward 100\\line right 90\\par ";
  rtf += "\\trowd\\cellx3000\\cellx6000 forward\\cell \\u1074?\\u1087?\\u1077?\\u1088?\\u1077?\\u1076?\\cell\\row ";
  // The heading with the Russian spelling first. The English word stands in its middle, so looking
  // for a heading that merely contains `forward` would wrongly end here in English.
  rtf += "\\pard {\\b\\fs24 \\u1074?\\u1087?\\u1077?\\u1088?\\u1077?\\u1076? \\u183? forward \\u183? ir\\u601?li}\\par ";
  rtf += "Moves the turtle.\\par ";
  // The heading with the English spelling first comes after the Russian one, so the two languages
  // must land on different paragraphs.
  rtf += "{\\b\\fs24 forward \\u183? ir\\u601?li \\u183? \\u1074?\\u1087?\\u1077?\\u1088?\\u1077?\\u1076?}\\par ";
  // Text below the headings lets either one scroll up to the top of the view. Without it the
  // scroll bar would reach its end first, and TopParagraph would return an earlier paragraph.
  for (int i = 0; i < 60; ++i) rtf += "More about the turtle, page " + QByteArray::number(i) + ".\\par ";
  return rtf + "}";
}

// A main window whose help window reads from a temporary Data folder with one small file per
// language. Tests replace or remove those files, then open the help through the menu or F1 and
// look at it from inside its modal loop.
class HelpWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Data")));
    WriteHelp(Language::Azerbaijani, kAzerbaijaniRtf);
    WriteHelp(Language::Russian, kRussianRtf);
    WriteHelp(Language::English, kEnglishRtf);
    help = new HelpWindow(dialogs, form.get());
    help->SetDataFolder(Path(QStringLiteral("Data")));
    form->SetHelpWindow(help);
    form->activateWindow();
    // Activation comes from the window system some time after the request, so the tests start only
    // once the main window really has it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // The file name carries the language's index, so English, with index 2, is hlp2.dll. Despite the
  // extension the content is whatever bytes the test gives: RTF, plain text or a damaged file.
  void WriteHelp(Language language, const QByteArray& bytes) {
    WriteBytes(Path(QStringLiteral("Data/hlp%1.dll").arg(LanguageIndex(language))), bytes);
  }
  QString HelpPath(Language language) const {
    return Path(QStringLiteral("Data/hlp%1.dll").arg(LanguageIndex(language)));
  }
  QString Shown() const { return help->helpView()->toPlainText(); }

  // Runs `inside` while the help window that `open` shows modally is open,
  // then closes it unless `inside` did.
  void WhileOpen(const std::function<void()>& open, const std::function<void()>& inside) {
    // `open` does not return while the window is modal, so `inside` has to run from a timer that
    // the window's own event loop serves. The flag tells a window that never opened from one whose
    // checks passed.
    bool ran = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // `open` may run event loops of its own before the window shows.
      if (!help->isVisible()) {
        // The timer is single shot, so it has to be started again for each further look, here
        // every 10 ms. If the window never shows, the timer dies with this function and `ran`
        // stays false.
        timer.start(10);
        return;
      }
      ran = true;
      // Key presses and focusWidget() depend on the active window, so `inside` must not start on a
      // window that is only visible.
      EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == help; }));
      inside();
      // Ends the modal loop so that `open` can return. Without it, a test that only looks at the
      // window would hang.
      if (help->isVisible()) help->reject();
    });
    // Started before `open`, since no code here runs again until the window has closed. With 0 ms
    // it fires as soon as an event loop turns.
    timer.start(0);
    open();
    EXPECT_TRUE(ran) << "the help window did not open";
    EXPECT_FALSE(help->isVisible());
  }
  void WhileCommandSystemOpen(const std::function<void()>& inside) {
    WhileOpen([&] { Trigger("commandSystemAction"); }, inside);
  }
  // The paragraph at the top of the visible part of the text.
  QString TopParagraph() const {
    // The point is in the coordinates of the viewport, just inside its top left corner, so the
    // answer follows the scroll position.
    return help->helpView()->cursorForPosition(QPoint(4, 2)).block().text();
  }

  HelpWindow* help = nullptr;  // owned by the main window
};

TEST_F(HelpWindowTest, IsAFixedDialogWithOneReadOnlyViewCentredAtEveryShowing) {
  EXPECT_EQ(help->size(), QSize(705, 388));
  // Equal minimum and maximum sizes are what keeps the user from resizing the window.
  EXPECT_EQ(help->minimumSize(), help->maximumSize());
  EXPECT_TRUE(help->windowFlags().testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(help->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(help->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  QTextEdit* view = help->helpView();
  // In the window of 705 by 388 this leaves 705 - 8 - 689 = 8 pixels at the right and 388 - 8 -
  // 371 = 9 at the bottom.
  EXPECT_EQ(view->geometry(), QRect(8, 8, 689, 371));
  EXPECT_TRUE(view->isReadOnly());
  EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(help->font().pixelSize(), 11);
  EXPECT_TRUE(help->findChildren<QAbstractButton*>().isEmpty());

  const QPoint centre = form->screen()->availableGeometry().center();
  // The first showing ends with the window moved to a corner, so the second passes only if the
  // window is centred again each time it opens. The language changes between the two, and the
  // title must not.
  for (int showing = 0; showing < 2; ++showing) {
    WhileCommandSystemOpen([&] {
      EXPECT_EQ(help->windowTitle(), QStringLiteral("Telvaro"));
      // The length is the sum of the distances across and down, so 2 allows a pixel each way for
      // centres rounded to whole pixels.
      EXPECT_LE((help->frameGeometry().center() - centre).manhattanLength(), 2);
      help->move(10, 10);
    });
    form->useLanguage(Language::Russian);
  }
}

TEST_F(HelpWindowTest, EachShowingReadsTheFileOfTheLanguageThenCurrent) {
  struct Case {
    const char* languageAction;
    QString text;
    QString viewName;  // the menu item's caption
  };
  // The first language comes back at the end, so a window that kept an earlier text instead of
  // following the language would fail.
  const Case cases[] = {
      {"azerbaijaniAction", QString::fromUtf8("Azərbaycan\nkömək"), QStringLiteral("Komandalar sistemi")},
      {"russianAction", QString::fromUtf8("Русский"), QString::fromUtf8("Система команд")},
      {"englishAction", QStringLiteral("English\nhelp"), QStringLiteral("Command system")},
      {"azerbaijaniAction", QString::fromUtf8("Azərbaycan\nkömək"), QStringLiteral("Komandalar sistemi")},
  };
  for (const Case& c : cases) {
    Trigger(c.languageAction);
    WhileCommandSystemOpen([&] {
      // Trimmed because a closing \par, as in the Russian file, can leave an empty last paragraph.
      EXPECT_EQ(Shown().trimmed(), c.text) << c.languageAction;
      EXPECT_EQ(help->windowTitle(), QStringLiteral("Telvaro"));
      EXPECT_EQ(help->helpView()->accessibleName(), c.viewName);
    });
  }
  // The file is read again at the next showing, not kept from the last.
  WriteHelp(Language::Azerbaijani, "{\\rtf1 changed}");
  WhileCommandSystemOpen([&] { EXPECT_EQ(Shown().trimmed(), QStringLiteral("changed")); });
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(HelpWindowTest, ShowsTheFormattingOfTheFile) {
  // The empty entry before the first semicolon of the colour table is colour 0, the default. That
  // makes \cf1 the red of 200, 0, 0.
  WriteHelp(Language::Azerbaijani, "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}{\\b\\cf1 bold red} {\\i italic}}");
  WhileCommandSystemOpen([&] {
    const QTextDocument* document = help->helpView()->document();
    // find() returns a cursor with the match selected, and charFormat() then describes the
    // character before the cursor's position, here the last letter of the word.
    const QTextCursor bold = document->find(QStringLiteral("bold"));
    ASSERT_FALSE(bold.isNull());
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(bold.charFormat().foreground().color(), QColor(200, 0, 0));
    EXPECT_TRUE(document->find(QStringLiteral("italic")).charFormat().fontItalic());
  });
}

TEST_F(HelpWindowTest, AMissingFileIsReportedAndTheWindowShowsWhatItShowedBefore) {
  QFile::remove(HelpPath(Language::English));
  QFile::remove(HelpPath(Language::Russian));

  // At the first showing there is nothing before.
  Trigger("russianAction");
  WhileCommandSystemOpen([&] { EXPECT_TRUE(Shown().isEmpty()); });
  ASSERT_EQ(dialogs.errors.size(), 1);
  QString reason;
  // The same read is made here to learn the reason in the system's own words, so the expected
  // message holds on any platform.
  EXPECT_FALSE(ReadRegularFile(HelpPath(Language::Russian), &reason));
  EXPECT_EQ(dialogs.errors[0].toStdString(),
            CannotReadFileError()
                .In(Language::Russian)
                .arg(QDir::toNativeSeparators(HelpPath(Language::Russian)), reason)
                .toStdString());

  Trigger("azerbaijaniAction");
  // Nothing to check here: this showing only gives the window a text to fall back on when the
  // English file turns out to be missing.
  WhileCommandSystemOpen([] {});
  Trigger("englishAction");
  WhileCommandSystemOpen([&] { EXPECT_EQ(Shown().trimmed(), QString::fromUtf8("Azərbaycan\nkömək")); });
  // One error from the Russian showing and one from the English. The Azerbaijani showing between
  // them added none.
  ASSERT_EQ(dialogs.errors.size(), 2);
  EXPECT_TRUE(dialogs.errors[1].contains(QStringLiteral("hlp2.dll"))) << dialogs.errors[1].toStdString();
  EXPECT_TRUE(dialogs.errors[1].startsWith(QStringLiteral("Cannot read"))) << dialogs.errors[1].toStdString();

  // A folder in the file's place is no help file either.
  ASSERT_TRUE(QDir().mkpath(HelpPath(Language::English)));
  WhileCommandSystemOpen([&] { EXPECT_EQ(Shown().trimmed(), QString::fromUtf8("Azərbaycan\nkömək")); });
  ASSERT_EQ(dialogs.errors.size(), 3);
  EXPECT_TRUE(dialogs.errors[2].contains(QStringLiteral("hlp2.dll"))) << dialogs.errors[2].toStdString();
}

TEST_F(HelpWindowTest, AFileThatIsNotRtfIsShownAsPlainText) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
  };
  // The first text opens with a brace and holds RTF words but lacks the `{\rtf` start, so its
  // braces must appear as written. The second is not valid UTF-8 and has to be read as
  // Windows-1251. The third gives its length, 8, because it contains a zero byte that would
  // otherwise end it early.
  const Case cases[] = {
      {"UTF-8", QByteArray("{\\b not rtf} x\xc9\x99 \xd0\xb6"), QString::fromUtf8("{\\b not rtf} xə ж")},
      {"Windows-1251", QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 {}"), QString::fromUtf8("Привет {}")},
      {"UTF-16 with its mark", QByteArray("\xff\xfe\x59\x02\x0a\x00\x36\x04", 8), QString::fromUtf8("ə\nж")},
  };
  for (const Case& c : cases) {
    // No language action is triggered here, so each case goes into the file of the language the
    // window starts in.
    WriteHelp(Language::Azerbaijani, c.bytes);
    WhileCommandSystemOpen([&] { EXPECT_EQ(Shown(), c.text) << c.what; });
  }
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Files made to stall the view: each opens, is laid out whole and says in
// the UI language where it was cut.
TEST_F(HelpWindowTest, HostileFilesAreShownCutWithANote) {
  // 1,000 rows of 64 cells make 64,000 cells. Each row states its own cell edges, 150 twips apart,
  // as RTF requires no shared table header.
  QByteArray table = "{\\rtf1 ";
  for (int row = 0; row < 1000; ++row) {
    table += "\\trowd";
    for (int cell = 1; cell <= 64; ++cell) table += "\\cellx" + QByteArray::number(cell * 150);
    table += "\\intbl ";
    for (int cell = 0; cell < 64; ++cell) table += QByteArray::number(row) + "\\cell ";
    table += "\\row\r\n";
  }
  table += "}";
  QByteArray words;
  // 60 << 20 is 62,914,560 bytes. Reserving them first spares the loop repeated copying as the
  // text grows by seven bytes a turn.
  words.reserve(60 << 20);
  while (words.size() < 60 << 20) words += "turtle ";
  struct Case {
    const char* name;
    const char* languageAction;
    Language language;
    QByteArray bytes;
  };
  // The cases cover all three languages, so the note is checked in each. The last two share the
  // same words, once inside RTF and once without its header, to put both ways of loading under the
  // same load.
  const Case cases[] = {
      {"a word of 1 MB", "russianAction", Language::Russian, "{\\rtf1 " + QByteArray(1 << 20, 'w') + "}"},
      {"a table of 1,000 rows of 64 cells", "englishAction", Language::English, table},
      {"a paragraph of 60 MB", "azerbaijaniAction", Language::Azerbaijani, "{\\rtf1 " + words + "}"},
      {"plain text of 60 MB on one line", "azerbaijaniAction", Language::Azerbaijani, words},
  };
  for (const Case& c : cases) {
    WriteHelp(c.language, c.bytes);
    Trigger(c.languageAction);
    WhileCommandSystemOpen([&] {
      const QTextDocument* document = help->helpView()->document();
      // A text document lays itself out bit by bit, and asking for its size makes it finish. A
      // text that stalls the layout would therefore stall here.
      EXPECT_GT(document->documentLayout()->documentSize().height(), 0) << c.name;
      EXPECT_TRUE(Shown().contains(HelpCutNote().In(c.language))) << c.name;
      // The count covers all that the view holds, the note included, so a note added to an uncut
      // text would not pass.
      EXPECT_LT(document->characterCount(), 2 * rtf::kMaxPieceLength) << c.name;
    });
  }
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Keys are sent to the view itself, as it holds the focus from the start. Paging, selecting and
// copying must work there, while Escape must get past it to the window.
TEST_F(HelpWindowTest, EscapeClosesTheWindowWithTheFocusInTheViewAndOtherKeysGoToTheView) {
  WriteHelp(Language::Azerbaijani, ReferenceRtf());
  WhileCommandSystemOpen([&] {
    QTextEdit* view = help->helpView();
    EXPECT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_PageDown);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), view->document()->toPlainText());
    EXPECT_TRUE(help->isVisible());
    QTest::keyClick(view, Qt::Key_Escape);
    // The window is already closed when WhileOpen looks again, so its own reject() is skipped and
    // Escape alone has ended the loop.
    EXPECT_FALSE(help->isVisible());
  });
  // The viewport, where the mouse puts the focus, is no exception.
  WhileCommandSystemOpen([&] {
    // The viewport is a child widget of the view, so a key sent to it takes a different path from
    // one sent to the view.
    QTest::keyClick(help->helpView()->viewport(), Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
  });
}

TEST_F(HelpWindowTest, CtrlFFindsAWordAndEnterGoesToTheNextRoundTheEnd) {
  WriteHelp(Language::English, "{\\rtf1 one turtle\\par two turtle\\par three}");
  Trigger("englishAction");
  WhileCommandSystemOpen([&] {
    QTextEdit* view = help->helpView();
    QLineEdit* find = help->findBox();
    EXPECT_EQ(find, help->findChild<QLineEdit*>(QStringLiteral("helpFind")));
    EXPECT_FALSE(find->isVisible());
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(find->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), find);
    EXPECT_EQ(find->accessibleName(), QStringLiteral("Find in the text"));

    // The search runs with every letter typed and ignores case. The match must stay at 4 while the
    // word grows: if each letter searched on from the end of the last match, the six letters would
    // swing between 4 and 15 and finish at 15.
    QTest::keyClicks(find, "TURTLE");
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("turtle"));
    EXPECT_EQ(view->textCursor().selectionStart(), 4);
    QTest::keyClick(find, Qt::Key_Return);
    // "one turtle" takes positions 0 to 9 and the paragraph break 10, so "two " starts at 11 and
    // its turtle at 15. The next Enter finds nothing further on and wraps round to 4.
    EXPECT_EQ(view->textCursor().selectionStart(), 15);
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(view->textCursor().selectionStart(), 4);

    // A word that is not there leaves the last find where it was.
    QTest::keyClicks(find, "x");
    // The box now holds "TURTLEx", since the letter was added to what was typed before. The
    // selection stays, and the changed background of the box is the sign that nothing was found.
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("turtle"));
    EXPECT_NE(find->palette().color(QPalette::Base), view->palette().color(QPalette::Base));

    // Escape closes the find box first, then the window.
    QTest::keyClick(find, Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
  });
  // The next showing starts without the find box.
  WhileCommandSystemOpen([&] { EXPECT_FALSE(help->findBox()->isVisible()); });
}

TEST_F(HelpWindowTest, F1OpensTheHelpAtTheSectionOfTheCommandUnderTheCaret) {
  // Every language gets the same text, so which heading is reached depends on the UI language
  // alone.
  for (Language language : kLanguages) WriteHelp(language, ReferenceRtf());
  SetCode(QStringLiteral("pendown\nrepeat 4 [forward 100 right 90]"));
  // Puts the caret at `position` and presses F1 in the editor. The wait is needed because the main
  // window becomes active again only some time after the last help window closed. If it fails,
  // ASSERT_TRUE leaves just this lambda, no help opens, and WhileOpen reports that.
  const auto pressF1At = [&](int position) {
    QTextCursor caret = form->codeEdit()->textCursor();
    caret.setPosition(position);
    form->codeEdit()->setTextCursor(caret);
    form->codeEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }));
    QTest::keyClick(form->codeEdit(), Qt::Key_F1);
  };
  // "pendown" and its line break take 8 characters and "repeat 4 [" takes 10, so this is 18. The
  // positions tried below are 21, inside the word, and 25, just after its last letter.
  const int forwardAt = int(Code().indexOf(QStringLiteral("forward")));

  // In English the heading that begins with the English spelling; the word
  // counts with the caret inside it or just after it.
  Trigger("englishAction");
  for (int position : {forwardAt + 3, forwardAt + 7}) {
    WhileOpen([&] { pressF1At(position); }, [&] {
      EXPECT_TRUE(TopParagraph().startsWith(QString::fromUtf8("forward · irəli"))) << TopParagraph().toStdString();
      EXPECT_GT(help->helpView()->verticalScrollBar()->value(), 0);
    });
  }
  // In Russian the Russian heading, whatever spelling the program uses.
  Trigger("russianAction");
  WhileOpen([&] { pressF1At(forwardAt); }, [&] {
    EXPECT_TRUE(TopParagraph().startsWith(QString::fromUtf8("вперед · forward"))) << TopParagraph().toStdString();
  });
  // Off a command the help opens at its beginning.
  WhileOpen([&] { pressF1At(int(Code().indexOf(QStringLiteral("4")))); }, [&] {
    // The showing before this one ended far down at a section, so 0 also proves that the scroll
    // position is not carried over.
    EXPECT_EQ(help->helpView()->verticalScrollBar()->value(), 0);
  });
}

TEST(HelpWindowText, WordAtCursorTakesTheLettersOnBothSides) {
  struct Case {
    const char* text;  // '|' marks the caret
    const char* word;
  };
  // The caret stands before, inside and after a word, between two spaces, and in an empty text.
  // Letters outside ASCII and the underscore belong to a word; a bracket, a space and a plus sign
  // end it.
  const Case cases[] = {
      {"|forward 10", "forward"},     {"for|ward 10", "forward"},          {"forward| 10", "forward"},
      {"repeat 4 [|irəli 5]", "irəli"}, {"x qələmiqal|dır", "qələmiqaldır"}, {"a | b", ""},
      {"ПЕРО|ПОДНИМИ", "ПЕРОПОДНИМИ"}, {"my_var|+1", "my_var"},           {"|", ""},
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf8(c.text);
    // The index of the mark is also the caret's position once the mark is taken out: "for|ward 10"
    // gives 3 in "forward 10".
    const qsizetype caret = text.indexOf(QLatin1Char('|'));
    text.remove(caret, 1);
    QTextDocument document(text);
    QTextCursor cursor(&document);
    cursor.setPosition(int(caret));
    EXPECT_EQ(WordAtCursor(cursor), QString::fromUtf8(c.word)) << c.text;
  }
}

// Every command has its section in each shipped help file, found from each
// UI language's spelling.
TEST(HelpWindowText, EveryCommandHasItsSectionInTheShippedHelp) {
  for (Language language : kLanguages) {
    QFile file(QStringLiteral(TELVARO_HELP_DIR "/hlp%1.dll").arg(LanguageIndex(language)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QTextDocument document;
    LoadHelpDocument(file.readAll(), document);
    // Commands are numbered from 1, so the loop includes kCommandCount itself.
    for (std::size_t n = 1; n <= kCommandCount; ++n) {
      const auto command = static_cast<Command>(n);
      const QString heading = FindCommandSection(document, command, language).text();
      // The separator after the spelling matters: without it, a heading of a longer command that
      // begins with the same letters would pass too.
      EXPECT_TRUE(heading.startsWith(CommandSpelling(command, language) + QString::fromUtf8(" · ")))
          << heading.toStdString() << " for command " << n;
      for (Language other : kLanguages)
        EXPECT_TRUE(heading.contains(CommandSpelling(command, other))) << heading.toStdString();
    }
  }
}

// The bounds on what is laid out at once leave the shipped help whole.
TEST(HelpWindowText, TheShippedHelpIsShownWhole) {
  for (Language language : kLanguages) {
    QFile file(QStringLiteral(TELVARO_HELP_DIR "/hlp%1.dll").arg(LanguageIndex(language)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QTextDocument document;
    EXPECT_EQ(LoadHelpDocument(file.readAll(), document, HelpCutNote().In(language)), 0);
    // A zero width space cannot be seen in the window, so only a search of the text can tell that
    // none was put in.
    EXPECT_FALSE(document.toPlainText().contains(QChar(0x200b)));
  }
}

using AboutCommandTest = ShellTest;

TEST_F(AboutCommandTest, ShowsTheAboutWindowWithABlankTitleBarAndNoButtons) {
  // The window has the form as its parent but lives on the stack. It is destroyed when the test
  // body ends, before the form, and takes itself off the form's list of children.
  AboutWindow about(form.get());
  // Stopped so that its timeout cannot act on the window while the test is looking at it.
  about.splashTimer()->stop();
  form->SetAboutWindow(&about);
  bool shown = false;
  QTimer timer;
  timer.setSingleShot(true);
  // The about window is modal like the help window, so the checks run from a timer inside its
  // loop, and `shown` records that they ran on a visible window.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    shown = about.isVisible();
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    // An empty title would be replaced by the application's name ("Telvaro")
    // in the title bar; a blank one shows nothing.
    EXPECT_FALSE(about.windowHandle()->title().isEmpty());
    EXPECT_TRUE(about.windowHandle()->title().trimmed().isEmpty());
    EXPECT_TRUE(about.findChildren<QAbstractButton*>().isEmpty());
    // Centred to within the width of a frame.
    const QPoint centre = about.screen()->availableGeometry().center();
    EXPECT_LE((about.geometry().center() - centre).manhattanLength(), 6);
    // Besides checking the key, this ends the modal loop. Trigger() below would not return without
    // it.
    QTest::keyClick(&about, Qt::Key_Escape);
  });
  timer.start(0);
  Trigger("aboutAction");
  EXPECT_TRUE(shown);
  EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace telvaro::testing
