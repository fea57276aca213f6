// The music editor window against a recording MIDI sink: note entry by
// mouse and keyboard, the symbol view's keys, playback, the saved melodies,
// languages, export and what a screen reader is told.

#include "shell/music_editor/music_editor_window.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTimer>

#include <array>

#include "interpreter/language.h"
#include "music/midi_file.h"
#include "music/playback.h"
#include "music/recording.h"
#include "shell/common/captions.h"
#include "shell/common/color_button.h"
#include "shell/music_editor/music_captions.h"
#include "shell/shell_fixture.h"
#include "support/small_disk.h"

namespace telvaro::testing {
namespace {

// MIDI words are packed with the status in the lowest byte, so this is a program change on the
// first channel to program 0. The expected lists hold it once before every note or rest that is
// entered, and not at all for playback.
constexpr quint32 kProgramChange = 0xC0;
// The note goes in the second byte and full velocity, 0x7F, in the third. On(60) is 0x007F3C90,
// because 60 is 0x3C.
constexpr quint32 On(int note) { return 0x007F0090u | quint32(note) << 8; }
// A separate note-off status with the same velocity byte, so Off(60) is 0x007F3C80. A note-on with
// velocity 0 would not compare equal to it.
constexpr quint32 Off(int note) { return 0x007F0080u | quint32(note) << 8; }
// The duration codes are the digit after "r" in the melody text and also the row in the duration
// list, which is why SetDuration can pass a code on as a row number.
constexpr int kHalf = 2;
constexpr int kQuarter = 4;
constexpr int kSixteenth = 7;
constexpr auto kOk = QMessageBox::Ok;
constexpr auto kCancel = QMessageBox::Cancel;

// The computer key of every note, named by its place on a US keyboard, and
// the label the symbols button puts on the note's piano key: white keys on
// the letter rows, black keys on the row above each.
struct PcKey {
  Qt::Key key;
  // The MIDI note number, which is also the argument of pianoKey() and the first two digits of the
  // note's group in the melody text.
  int note;
  const char* label;
  bool black;
};
// One row for each note from 48 to 83 in rising order, 36 in all. The typing test depends on both:
// it builds its expected melody in this order, counts 36 symbols and finds the focus on key 83 at
// the end.
constexpr PcKey kPcKeys[] = {
    {Qt::Key_Q, 48, "q", false},           {Qt::Key_2, 49, "2", true},       {Qt::Key_W, 50, "w", false},
    {Qt::Key_3, 51, "3", true},            {Qt::Key_E, 52, "e", false},      {Qt::Key_R, 53, "r", false},
    {Qt::Key_5, 54, "5", true},            {Qt::Key_T, 55, "t", false},      {Qt::Key_6, 56, "6", true},
    {Qt::Key_Y, 57, "y", false},           {Qt::Key_7, 58, "7", true},       {Qt::Key_U, 59, "u", false},
    {Qt::Key_I, 60, "i", false},           {Qt::Key_9, 61, "9", true},       {Qt::Key_O, 62, "o", false},
    {Qt::Key_0, 63, "0", true},            {Qt::Key_P, 64, "p", false},      {Qt::Key_BracketLeft, 65, "[", false},
    {Qt::Key_Equal, 66, "=", true},        {Qt::Key_BracketRight, 67, "]", false}, {Qt::Key_A, 68, "a", true},
    {Qt::Key_Z, 69, "z", false},           {Qt::Key_S, 70, "s", true},       {Qt::Key_X, 71, "x", false},
    {Qt::Key_C, 72, "c", false},           {Qt::Key_F, 73, "f", true},       {Qt::Key_V, 74, "v", false},
    {Qt::Key_G, 75, "g", true},            {Qt::Key_B, 76, "b", false},      {Qt::Key_N, 77, "n", false},
    {Qt::Key_J, 78, "j", true},            {Qt::Key_M, 79, "m", false},      {Qt::Key_K, 80, "k", true},
    {Qt::Key_Comma, 81, ",", false},       {Qt::Key_L, 82, "l", true},       {Qt::Key_Period, 83, ".", false},
};

// The window's title and captions as the pupil reads them, in Azerbaijani,
// Russian and English; the symbols button's two texts come last.
struct ShownCaption {
  const char* control;  // object name; null: the window's title
  // Indexed by LanguageIndex, so the texts must stay in the order Azerbaijani, Russian, English.
  std::array<const char*, kLanguageCount> texts;
};
// Captions() and Expected() both walk this table from top to bottom, so a new row is checked in
// every language without touching either of them.
constexpr ShownCaption kCaptions[] = {
    {nullptr, {"Musiqi redaktoru", "Музыкальный редактор", "Music editor"}},
    {"pauseKey", {"Pauza", "Пауза", "Pause"}},
    {"noteSectionLabel", {"Not bölümü", "Область нот", "Note section"}},
    {"volumeLabel", {"Səsin yüksəkliyi", "Громкость", "Volume bar"}},
    {"playLabel", {"Başla", "Старт", "Start"}},
    {"stopLabel", {"Dur", "Стоп", "Stop"}},
    {"rateLabel", {"Melodiyanın sürəti", "Скорость мелодии", "Melody speed"}},
    {"savedMelodiesLabel", {"Yadda saxlanılmış melodiyalar", "Сохраненные мелодии", "Saved melodies"}},
    {"melodyNameLabel", {"Melodiyanın adı", "Название мелодии", "Melody name"}},
    {"openMelodyButton", {"Melodiyanı aç", "Открыть мелодию", "Open melody"}},
    {"saveMelodyButton", {"Yadda saxla", "Сохранить мелодию", "Save melody"}},
    {"deleteMelodyButton", {"Melodiyanı sil", "Удалить мелодию", "Delete melody"}},
};
// Shown while the piano keys carry their labels: the button names what the next click will do, not
// the present state.
constexpr std::array<const char*, kLanguageCount> kHideSymbols{"Simvolları gizlə", "Скрыть символы", "Hide symbols"};
constexpr std::array<const char*, kLanguageCount> kShowSymbols{"Simvolları göstər", "Отобразить символы",
                                                               "Show symbols"};

// The fixture drives a real, active window. Notes end up in the sink, questions and errors in the
// dialogs object, and files in a temporary folder, so a test acts through controls or keys and
// then compares those three with the melody text. Editor input during a note is only handled once
// the event loop runs, which is what AwaitQuiet is for.
class MusicEditorTest : public ::testing::Test {
 protected:
  // The Music folder does not exist yet at this point; WriteMelody creates it when a test needs a
  // file there. The window therefore starts with an empty list.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    Open(MusicFolders(Folder()));
  }

  // A new window on `folders`, as at start-up: it lists what they hold.
  void Open(const MusicFolders& folders) {
    // The window was given a reference to the worker, so it has to go before the next line
    // replaces that worker.
    window.reset();
    worker = std::make_unique<WorkerMusicPort>(folders, *out);
    window = std::make_unique<MusicEditorWindow>(*out, *worker, folders, dialogs);
    window->show();
    window->activateWindow();
    // Without an active window QApplication::focusWidget() is null, and Key() would have no
    // control to send its events to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Kept for Refresh, which passes folders_ itself back in, so this may be an assignment to
    // itself.
    folders_ = folders;
  }
  // The list as a new window shows it.
  void Refresh() { Open(folders_); }

  QString Folder() const { return dir.filePath(QStringLiteral("Music")); }
  QString MelodyPath(const QString& name) const { return Folder() + QLatin1Char('/') + name; }
  // Writes behind the editor's back: an open window goes on showing its old list until it
  // refreshes, so most tests call Refresh next. The others use the stale list to find out whether
  // an action refreshes it. A failed assertion here leaves only this helper, not the test.
  void WriteMelody(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(Folder()));
    QFile file(MelodyPath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Keeps the order of the list widget, so comparisons check the sorting as well as the names.
  QStringList Listed() const {
    QStringList names;
    for (int i = 0; i < window->melodyList()->count(); ++i) names.append(window->melodyList()->item(i)->text());
    return names;
  }
  // Picks the entry without a mouse click. A missing or doubled name fails here, but only this
  // helper returns; the test itself carries on.
  void Select(const QString& entry) {
    const auto found = window->melodyList()->findItems(entry, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << entry.toStdString();
    window->melodyList()->setCurrentItem(found.first());
  }
  void SetDuration(int code) { window->durationList()->setCurrentRow(code); }
  QWidget* Focus() const { return QApplication::focusWidget(); }
  // Looks up the focus anew for each key, as a real keyboard would. Entering a note moves the
  // focus to its piano key, so successive keys usually reach different controls.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focus(), key, modifiers);
  }
  // A full press and release sent to the widget, so it can be held back while a note sounds.
  void ClickKey(int note) { QTest::mouseClick(window->pianoKey(note), Qt::LeftButton); }
  // Waits until no note sounds and nothing plays.
  void AwaitQuiet() {
    // The wait runs the event loop, and that is when held-back keys and clicks get their turn; the
    // condition is met only after the last of them has finished. Playing is asked as well because
    // a playback is not over when one of its notes is. After ten seconds the wait fails but the
    // test goes on.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->NoteSounding() && !window->Playing(); }, 10000));
  }
  // Selects `length` symbols from `start`, with the anchor on the left; a length of 0 leaves a
  // plain caret. Caret(1, 2) selects the second and third symbols. The view also takes the focus,
  // so a test that wants another control focused must set that afterwards.
  void Caret(int start, int length = 0) {
    QTextCursor cursor = window->symbolView()->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    window->symbolView()->setTextCursor(cursor);
    window->symbolView()->setFocus();
  }
  // Enters notes through the piano at the fastest setting and lets them end.
  void Enter(std::initializer_list<int> notes, int code = kSixteenth) {
    SetDuration(code);
    // The chosen duration and this rate stay set after the call. A test that needs another rate
    // has to set it after its last Enter.
    window->rateBar()->setValue(240);
    for (int note : notes) {
      // A number without a piano key enters a rest through the Pause key; the tests use 0 for
      // that, so Enter({48, 0, 52}) gives note, rest, note.
      window->pianoKey(note) ? window->pianoKey(note)->click() : window->pauseKey()->click();
      // Waiting after every note keeps the entries from piling up, and leaves the window idle when
      // Enter returns.
      AwaitQuiet();
    }
  }
  QStringList Captions() const {
    QStringList texts;
    for (const ShownCaption& row : kCaptions) {
      // Only the title row has no object name, and it has no child control to look up.
      if (!row.control) {
        texts.append(window->windowTitle());
        continue;
      }
      const QString name = QLatin1StringView(row.control);
      // Labels are tried before buttons, and a control that is not found yields a text naming it.
      // A renamed object thus shows up as a readable mismatch instead of a null pointer.
      if (auto* label = window->findChild<QLabel*>(name))
        texts.append(label->text());
      else if (auto* button = window->findChild<QAbstractButton*>(name))
        texts.append(button->text());
      else
        texts.append(QStringLiteral("<no control %1>").arg(name));
    }
    // Kept out of the table because this text depends on whether the symbols are shown. It must
    // stay last, where Expected() puts it.
    texts.append(window->symbolsButton()->text());
    return texts;
  }
  // Builds the same list as Captions() from the tables: the title and captions in table order,
  // then the text given for the symbols button.
  static QStringList Expected(Language language, const std::array<const char*, kLanguageCount>& symbolsCaption) {
    QStringList texts;
    for (const ShownCaption& row : kCaptions) texts.append(QString::fromUtf8(row.texts[LanguageIndex(language)]));
    texts.append(QString::fromUtf8(symbolsCaption[LanguageIndex(language)]));
    return texts;
  }
  static QString AccessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
  }

  QTemporaryDir dir;
  RecordingMidiSink sink;
  RecordingMidiSink* out = &sink;  // where the window's notes go
  FakeDialogs dialogs;
  std::unique_ptr<WorkerMusicPort> worker;
  // Declared after the worker and the dialogs, so it is destroyed before them.
  std::unique_ptr<MusicEditorWindow> window;
  MusicFolders folders_;
};

// ---------------------------------------------------------------- entering

TEST_F(MusicEditorTest, AKeyClickEntersAQuarterAndSoundsItWhileTheWindowRepaints) {
  // These defaults give the length checked at the end: a quarter at rate 120 lasts 200 ms. At 240
  // it lasts 100 ms and a sixteenth 25 ms, the figures the other tests use.
  EXPECT_EQ(window->durationList()->currentRow(), kQuarter);
  EXPECT_EQ(window->rateBar()->value(), 120);
  int paints = 0;
  struct PaintCounter : QObject {
    int* paints;
    explicit PaintCounter(int* p) : paints(p) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*paints;
      // Returning false lets the event through, so the view still paints as usual while being
      // counted.
      return false;
    }
  } paintCounter(&paints);
  // A text view paints on its viewport, so a filter on the view itself would miss these paint
  // events. Qt drops the filter when paintCounter is destroyed at the end of the test.
  window->symbolView()->viewport()->installEventFilter(&paintCounter);

  ClickKey(60);
  // Each entry adds a group of four characters: two digits for the note, "r" and the duration
  // code. One group matches one symbol, here "q" for a quarter.
  EXPECT_EQ(window->Melody(), QStringLiteral("60r4"));
  EXPECT_EQ(window->Symbols(), QStringLiteral("q"));
  EXPECT_EQ(window->symbolView()->toPlainText(), QStringLiteral("q"));
  EXPECT_EQ(window->symbolView()->SelectionStart(), 1);
  EXPECT_EQ(Words(sink), (std::vector<quint32>{kProgramChange, On(60)}));
  EXPECT_EQ(Focus(), window->pianoKey(60));
  // The note sounds while the window goes on painting.
  ASSERT_TRUE(window->NoteSounding());
  // Half of the note's 200 ms. The note must still sound afterwards, while the event loop has been
  // free to deliver paints.
  QTest::qWait(100);
  EXPECT_TRUE(window->NoteSounding());
  EXPECT_GT(paints, 0);
  AwaitQuiet();
  const auto events = sink.Events();
  ASSERT_EQ(Words(sink), (std::vector<quint32>{kProgramChange, On(60), Off(60)}));
  // Event 0 is the program change, so the note's length is the time from event 1 to event 2.
  ExpectSpacing(events[1].milliseconds, events[2].milliseconds, 200);
}

TEST_F(MusicEditorTest, KeysTypedDuringANoteWaitForItAndFollowInOrder) {
  // Q W E typed at once: each note sounds its full length, then the next.
  window->rateBar()->setValue(240);
  // Nothing here runs the event loop between the three keys. W and E arrive while Q still sounds
  // and must be kept until it has ended.
  Key(Qt::Key_Q);
  Key(Qt::Key_W);
  Key(Qt::Key_E);
  // Only the first has been handled; the others wait, not run inside it.
  EXPECT_EQ(window->Melody(), QStringLiteral("48r4"));
  AwaitQuiet();
  EXPECT_EQ(window->Melody(), QStringLiteral("48r450r452r4"));
  EXPECT_EQ(window->Symbols(), QStringLiteral("qqq"));
  EXPECT_EQ(window->symbolView()->SelectionStart(), 3);
  const auto events = sink.Events();
  ASSERT_EQ(Words(sink), (std::vector<quint32>{kProgramChange, On(48), Off(48), kProgramChange, On(50), Off(50),
                                               kProgramChange, On(52), Off(52)}));
  ExpectSpacing(events[1].milliseconds, events[2].milliseconds, 100);
  // From the end of the first note (event 2) to the start of the second (event 4), with the
  // program change between them. A waiting key must follow without a pause.
  ExpectSpacing(events[2].milliseconds, events[4].milliseconds, 0);
  ExpectSpacing(events[4].milliseconds, events[5].milliseconds, 100);
  ExpectSpacing(events[7].milliseconds, events[8].milliseconds, 100);

  // A click on a key during a note waits as well.
  ClickKey(83);
  ClickKey(82);
  // Only the click on 83 has added its symbol so far; the one on 82 is still waiting for that note
  // to end.
  EXPECT_EQ(window->Symbols(), QStringLiteral("qqqq"));
  AwaitQuiet();
  EXPECT_EQ(window->Melody(), QStringLiteral("48r450r452r483r482r4"));
}

TEST_F(MusicEditorTest, EveryPianoKeyHasItsKeyOnAUsKeyboard) {
  window->rateBar()->setValue(240);
  SetDuration(kSixteenth);
  QString expected;
  for (const PcKey& key : kPcKeys) {
    // All 36 keys are sent without a wait, so all but the first queue up behind a sounding note.
    // The melody then proves that none is lost or swapped.
    Key(key.key);
    expected += QStringLiteral("%1r7").arg(key.note);
  }
  AwaitQuiet();
  EXPECT_EQ(window->Melody(), expected);
  EXPECT_EQ(window->Symbols(), QString(36, QLatin1Char('s')));
  EXPECT_EQ(Focus(), window->pianoKey(83));
  // The keys between and beside them play nothing.
  for (Qt::Key key : {Qt::Key_1, Qt::Key_4, Qt::Key_8, Qt::Key_Minus, Qt::Key_D, Qt::Key_H, Qt::Key_Semicolon,
                      Qt::Key_Apostrophe, Qt::Key_Slash})
    Key(key);
  AwaitQuiet();
  EXPECT_EQ(window->Melody(), expected);
}

// A held key sends one press and then repeats, as X11 repeats it, to
// whichever control has the focus by then: a release and a press of the
// same moment, which Qt marks as a repeat, except now and then (every
// fifth here) when it has not yet read the press.
void HoldKey(Qt::Key key, const QString& text, int repeats) {
  QTest::keyPress(QApplication::focusWidget(), key);
  for (int i = 0; i < repeats; ++i) {
    // The release and the press of one repeat share this time: 1000, 1040, 1080 and so on. When
    // the repeat mark is absent, the equal times are what tells such a pair from a key that was
    // really let go and pressed again.
    const quint64 moment = 1000 + 40 * quint64(i);
    for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
      // The mark is missing for i = 4, 9, 14 and so on. With 22 repeats that makes four unmarked
      // pairs, at 4, 9, 14 and 19.
      QKeyEvent repeat(type, key, Qt::NoModifier, text, /*autorep=*/i % 5 != 4);
      repeat.setTimestamp(moment);
      // sendEvent delivers at once, and the focus is read again for every event, because the first
      // press may already have moved it to a piano key.
      QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    }
  }
  QTest::keyRelease(QApplication::focusWidget(), key);
}

TEST_F(MusicEditorTest, AHeldNoteKeyEntersOneNoteWhileBackspaceRepeats) {
  window->rateBar()->setValue(240);
  SetDuration(kSixteenth);
  window->symbolView()->setFocus();
  // One press and 22 repeats, yet a single note is expected, the unmarked repeats included. The
  // same holds for Space below.
  HoldKey(Qt::Key_Q, QStringLiteral("q"), 22);
  AwaitQuiet();
  HoldKey(Qt::Key_Space, QStringLiteral(" "), 22);
  AwaitQuiet();
  EXPECT_EQ(window->Melody(), QStringLiteral("48r700r7"));
  EXPECT_EQ(Words(sink), (std::vector<quint32>{kProgramChange, On(48), Off(48), kProgramChange}));
  // Deleting goes on as long as Backspace is held.
  Enter({50, 52});
  // The first press and two repeats delete three times. The melody holds four groups by now, 48,
  // the rest, 50 and 52, so only 48 remains.
  HoldKey(Qt::Key_Backspace, QString(), 2);
  EXPECT_EQ(window->Melody(), QStringLiteral("48r7"));
}

TEST_F(MusicEditorTest, SpaceAndThePauseKeyEnterRests) {
  SetDuration(kHalf);
  window->rateBar()->setValue(240);
  window->symbolView()->setFocus();
  Key(Qt::Key_Space);
  EXPECT_EQ(Focus(), window->pauseKey());
  // A rest has a length like a note, so it counts as sounding although no note-on is sent.
  EXPECT_TRUE(window->NoteSounding());  // the rest is waited out too
  AwaitQuiet();
  QTest::mouseClick(window->pauseKey(), Qt::LeftButton);
  AwaitQuiet();
  EXPECT_EQ(window->Melody(), QStringLiteral("00r200r2"));
  EXPECT_EQ(window->Symbols(), QStringLiteral("HH"));
  // Each rest sends its program change and nothing more.
  EXPECT_EQ(Words(sink), (std::vector<quint32>{kProgramChange, kProgramChange}));
}

TEST_F(MusicEditorTest, NotesGoInAtTheCaretAndNeverReplaceTheSelection) {
  Enter({48, 50, 52});
  // The caret stands between 50 and 52, so 83 becomes the third group and the caret ends up after
  // it, at 3.
  Caret(2);
  Enter({83});
  EXPECT_EQ(window->Melody(), QStringLiteral("48r750r783r752r7"));
  EXPECT_EQ(window->Symbols(), QStringLiteral("ssss"));
  EXPECT_EQ(window->symbolView()->SelectionStart(), 3);
  // Selects 50 and 83. The rest must go in at the start of the selection, at index 1, and both
  // selected notes must still be there afterwards.
  Caret(1, 2);
  Enter({0}, kHalf);
  EXPECT_EQ(window->Melody(), QStringLiteral("48r700r250r783r752r7"));
  EXPECT_EQ(window->symbolView()->toPlainText(), QStringLiteral("sHsss"));
}

TEST_F(MusicEditorTest, TheNameBoxTakesLettersAsAName) {
  window->nameEdit()->setFocus();
  window->nameEdit()->clear();
  // In any other control "q" would enter note 48 and the space a rest. Here they are text, and not
  // even a program change may go out.
  QTest::keyClicks(window->nameEdit(), QStringLiteral("Ode q"));
  EXPECT_EQ(window->nameEdit()->text(), QStringLiteral("Ode q"));
  EXPECT_TRUE(window->Melody().isEmpty());
  EXPECT_TRUE(sink.Events().empty());
}

// ------------------------------------------------------------- symbol view

TEST_F(MusicEditorTest, NothingTypedGetsIntoTheSymbolView) {
  Enter({48, 50});
  window->symbolView()->setFocus();
  // D, H, semicolon and slash are no piano keys, and with Ctrl they do not
  // delete as in other text boxes.
  for (Qt::Key key : {Qt::Key_D, Qt::Key_H, Qt::Key_Semicolon, Qt::Key_Slash, Qt::Key_1, Qt::Key_Minus}) Key(key);
  Key(Qt::Key_D, Qt::ControlModifier);
  Key(Qt::Key_H, Qt::ControlModifier);
  Key(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);  // a note key with modifiers is still a note
  AwaitQuiet();
  EXPECT_EQ(window->Melody(), QStringLiteral("48r750r780r7"));
  // The note key has taken the focus, so this gives it back to the view and puts the caret behind
  // the third symbol, which Backspace then removes.
  Caret(3);
  Key(Qt::Key_Backspace);
  // A character with no key code of its own, as an input layout may deliver it. It cannot be
  // recognised by its key, only by its text.
  QTest::sendKeyEvent(QTest::Click, window->symbolView(), Qt::Key_unknown, QStringLiteral("ə"), Qt::NoModifier);
  EXPECT_EQ(window->symbolView()->toPlainText(), QStringLiteral("ss"));
  EXPECT_EQ(window->Melody(), QStringLiteral("48r750r7"));
  // Pasting from the desktop's clipboard puts nothing in either.
  QGuiApplication::clipboard()->setText(QStringLiteral("qqq"));
  // Calls the view's own slot directly, so this covers pasting that does not come through Ctrl+V.
  window->symbolView()->paste();
  EXPECT_EQ(window->symbolView()->toPlainText(), QStringLiteral("ss"));
}

// Backspace and Delete edit the symbols whichever control has the focus:
// after a note the focus is on its piano key, and the pupil deletes next.
TEST_F(MusicEditorTest, BackspaceAndDeleteEditTheSymbolsWhereverTheFocusIs) {
  window->rateBar()->setValue(240);
  SetDuration(kSixteenth);
  window->symbolView()->setFocus();
  for (Qt::Key key : {Qt::Key_Q, Qt::Key_W, Qt::Key_E}) Key(key);
  AwaitQuiet();
  ASSERT_EQ(Focus(), window->pianoKey(52));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Melody(), QStringLiteral("48r750r7"));
  EXPECT_EQ(window->symbolView()->toPlainText(), QStringLiteral("ss"));
  Key(Qt::Key_Backspace);
  ASSERT_EQ(window->Melody(), QStringLiteral("48r7"));

  // From the melody C, E, F with the caret before F.
  const std::pair<const char*, QWidget*> controls[] = {
      {"piano key", window->pianoKey(60)},     {"Pause key", window->pauseKey()},
      {"volume bar", window->volumeBar()},     {"rate bar", window->rateBar()},
      {"duration list", window->durationList()}, {"melody list", window->melodyList()},
      {"Play button", window->playButton()},   {"symbols button", window->symbolsButton()},
  };
  // Every round starts and ends with the single note 48. Two notes are added, the caret is set
  // between them, Backspace takes 52 and Delete takes 53. Because of that, the controls can be
  // checked in any order.
  for (const auto& [name, control] : controls) {
    SCOPED_TRACE(name);
    Enter({52, 53});
    Caret(2);
    // Has to follow Caret, which gives the focus to the symbol view.
    control->setFocus();
    ASSERT_EQ(Focus(), control);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(window->Melody(), QStringLiteral("48r753r7"));
    Key(Qt::Key_Delete);
    ASSERT_EQ(window->Melody(), QStringLiteral("48r7"));
    EXPECT_EQ(window->symbolView()->toPlainText(), QStringLiteral("s"));
  }
  // In the name box they edit the name.
  window->nameEdit()->setFocus();
  // Puts the caret at the end without selecting, so Backspace removes only the last character and
  // "Melodiya1" becomes "Melodiya".
  window->nameEdit()->end(false);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->nameEdit()->text(), QStringLiteral("Melodiya"));
  EXPECT_EQ(window->Melody(), QStringLiteral("48r7"));
}

// One row of the symbol view's key table, from the melody C D E F G (as
// sixteenths, symbols "sssss"): the selection, the keys, and what follows.
struct KeyRow {
  const char* name;
  int start;
  // Zero means a caret with nothing selected.
  int length;
  std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
  const char* melody;
  // Where the selection starts once all the keys have been handled.
  int caret;
  // Every row starts with "desktop" on the clipboard, so an empty text means that the keys cleared
  // it. Only the row with Shift held expects text there, the copied symbol.
  const char* clipboard;  // the desktop's clipboard afterwards
};

TEST_F(MusicEditorTest, SymbolViewKeysKeepTheMelodyInStep) {
  const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
  const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
  // As a worked row, cutting D from C D E F G leaves C E F G. End moves the caret to 4, and two
  // pastes append D twice, which gives six groups and the caret at 6. That the second paste works
  // shows that pasting does not use up what was cut.
  const KeyRow rows[] = {
      {"Delete on three symbols", 1, 3, {{Qt::Key_Delete, none}}, "48r755r7", 1, ""},
      {"Delete after the caret", 1, 0, {{Qt::Key_Delete, none}}, "48r752r753r755r7", 1, ""},
      {"Delete at the end", 5, 0, {{Qt::Key_Delete, none}}, "48r750r752r753r755r7", 5, ""},
      {"Backspace on two symbols", 3, 2, {{Qt::Key_Backspace, none}}, "48r750r752r7", 3, ""},
      {"Backspace before the caret", 2, 0, {{Qt::Key_Backspace, none}}, "48r752r753r755r7", 1, ""},
      {"Backspace at the start", 0, 0, {{Qt::Key_Backspace, none}}, "48r750r752r753r755r7", 0, ""},
      {"Ctrl+C copies, Ctrl+V pastes at the caret",
       0,
       2,
       {{Qt::Key_C, ctrl}, {Qt::Key_End, none}, {Qt::Key_V, ctrl}},
       "48r750r752r753r755r748r750r7",
       7,
       ""},
      {"Ctrl+C with Shift held", 3, 1, {{Qt::Key_C, ctrl | Qt::ShiftModifier}}, "48r750r752r753r755r7", 3, "s"},
      {"Ctrl+X cuts, Ctrl+V puts it back elsewhere",
       1,
       1,
       {{Qt::Key_X, ctrl}, {Qt::Key_End, none}, {Qt::Key_V, ctrl}, {Qt::Key_V, ctrl}},
       "48r752r753r755r750r750r7",
       6,
       ""},
  };
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.name);
    Enter({48, 50, 52, 53, 55});
    // Entering the five notes has already sent events, so the check below compares with this count
    // and not with zero.
    const std::size_t sent = sink.Events().size();
    QGuiApplication::clipboard()->setText(QStringLiteral("desktop"));
    Caret(row.start, row.length);
    for (const auto& [key, modifiers] : row.keys) Key(key, modifiers);
    EXPECT_EQ(window->Melody(), QLatin1StringView(row.melody));
    // A group has four characters, so the length divided by four is the number of symbols. Each is
    // "s" because Enter uses sixteenths by default.
    EXPECT_EQ(window->symbolView()->toPlainText(), QString(window->Melody().size() / 4, QLatin1Char('s')));
    EXPECT_EQ(window->Symbols(), window->symbolView()->toPlainText());
    EXPECT_EQ(window->symbolView()->SelectionStart(), row.caret);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1StringView(row.clipboard));
    // Editing never plays a note.
    EXPECT_EQ(sink.Events().size(), sent);
    // Start the next row from an empty melody.
    Caret(0, int(window->Symbols().size()));
    Key(Qt::Key_Delete);
    ASSERT_TRUE(window->Melody().isEmpty());
  }
}

// ---------------------------------------------------------------- playback

// Records, with every note-on, which control had the focus and which symbol
// was marked at that moment.
class WatchingSink : public RecordingMidiSink {
 public:
  // Null until Load sets it; notes sent before then are recorded but not watched.
  MusicEditorWindow* window = nullptr;
  std::vector<std::pair<QString, int>> seen;
  void ShortMessage(quint32 word) override {
    // Masks out the channel, so a note-on of any channel matches. Note-offs and program changes go
    // straight to the base class.
    if ((word & 0xF0) == 0x90 && window) {
      // Taken inside the call that starts the note, so the focus and the mark must already be in
      // place when the sound begins. It reads widgets, which Qt allows only on the GUI thread.
      const QWidget* focus = QApplication::focusWidget();
      seen.emplace_back(focus ? focus->objectName() : QString(), window->symbolView()->MarkedSymbol());
    }
    RecordingMidiSink::ShortMessage(word);
  }
};

class MusicPlaybackTest : public MusicEditorTest {
 protected:
  void SetUp() override {
    // Must come first: the base SetUp opens the window with *out, and it would otherwise send its
    // notes to the plain sink.
    out = &watching;
    MusicEditorTest::SetUp();
  }
  // Leaves a new window with the melody open and ready to play. The rate is back at its default
  // afterwards, so tests set it after this call, not before.
  void Load(const QByteArray& melody) {
    WriteMelody(QStringLiteral("m.tlm"), melody);
    Refresh();
    // Refresh has just replaced the window, so the pointer has to be set after it.
    watching.window = window.get();
    Select(QStringLiteral("m.tlm"));
    window->openButton()->click();
  }
  bool IsRed(int index) const {
    QTextCursor cursor(window->symbolView()->document());
    // A cursor reports the format of the character before it, so symbol `index` is read from
    // position index + 1.
    cursor.setPosition(index + 1);
    return cursor.charFormat().foreground().color() == QColor(Qt::red);
  }
  // Red as the view shows it, selection colours included.
  int RedPixels() const {
    // Grabbing the viewport draws it as on screen. A selection painted in red shows up here even
    // when the document's own formats are black.
    const QImage shown = window->symbolView()->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QColor c = shown.pixelColor(x, y);
        // The limits are loose so that the smoothed edges of red letters count as well, while
        // black, white and grey do not.
        if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
      }
    return red;
  }
  bool IsMarked(int index) const {
    QTextCursor cursor(window->symbolView()->document());
    cursor.setPosition(index + 1);
    const QTextCharFormat format = cursor.charFormat();
    return format.foreground().color() == QColor(Qt::red) && format.fontWeight() == QFont::Bold;
  }

  WatchingSink watching;
};

TEST_F(MusicPlaybackTest, EachNoteMarksItsSymbolAndItsKeyAsItSounds) {
  Load("48r400r461r483r4");
  window->rateBar()->setValue(240);
  window->volumeBar()->setValue(25);
  const std::size_t volumesBefore = watching.Volumes().size();
  window->volumeBar()->setValue(100);
  // Brings the bar to 25 without telling the output, which was last set to 100. Only the Play
  // button can now send the lower volume.
  window->volumeBar()->blockSignals(true);
  window->volumeBar()->setValue(25);
  window->volumeBar()->blockSignals(false);
  window->playButton()->click();
  EXPECT_FALSE(window->Idle());
  // Play sets the volume from the bar, whatever the output had.
  ASSERT_EQ(watching.Volumes().size(), volumesBefore + 2);
  // A quarter of the 16-bit range, 0x4000, in both halves of the word.
  EXPECT_EQ(watching.Volumes().back(), 0x40004000u);
  // Key clicks do nothing while the editor plays.
  ClickKey(50);
  AwaitQuiet();
  EXPECT_TRUE(window->Idle());
  EXPECT_EQ(window->Melody(), QStringLiteral("48r400r461r483r4"));
  // The rest marks the Pause key and sends nothing; no program change.
  EXPECT_EQ(Words(watching), (std::vector<quint32>{On(48), Off(48), On(61), Off(61), On(83), Off(83)}));
  // Symbol 1 is missing because it is the rest, which sends no note-on to watch.
  EXPECT_EQ(watching.seen, (std::vector<std::pair<QString, int>>{
                               {"pianoKey48", 0}, {"pianoKey61", 2}, {"pianoKey83", 3}}));
  const auto events = watching.Events();
  // From the end of 48 to the start of 61 lies the rest, a quarter at rate 240.
  ExpectSpacing(events[1].milliseconds, events[2].milliseconds, 100);  // the rest's gap
  // The last symbol stays red, bold and selected; the others are black again.
  EXPECT_TRUE(IsMarked(3));
  EXPECT_FALSE(IsMarked(0));
  EXPECT_FALSE(IsMarked(2));
  EXPECT_EQ(window->symbolView()->SelectionStart(), 3);
  EXPECT_EQ(window->symbolView()->SelectionLength(), 1);
}

TEST_F(MusicPlaybackTest, StopIsNoticedWhenTheSoundingNoteEnds) {
  Load("48r460r0");
  window->rateBar()->setValue(240);
  window->playButton()->click();
  QTest::mouseClick(window->stopButton(), Qt::LeftButton);
  // The click waits for the note; the note is not cut short.
  EXPECT_FALSE(window->Idle());
  AwaitQuiet();
  EXPECT_EQ(Words(watching), (std::vector<quint32>{On(48), Off(48)}));
  const auto events = watching.Events();
  ExpectSpacing(events[0].milliseconds, events[1].milliseconds, 100);
  EXPECT_TRUE(window->Idle());
  // Stopping leaves the mark on the last symbol played, as a playback that runs to its end does.
  EXPECT_TRUE(IsMarked(0));
}

TEST_F(MusicPlaybackTest, AnEmptyMelodyPlaysNothingAndEndsAtOnce) {
  window->playButton()->click();
  EXPECT_TRUE(window->Idle());
  EXPECT_FALSE(window->Playing());
  EXPECT_TRUE(Words(watching).empty());
}

TEST_F(MusicPlaybackTest, PlaybackKeepsTheMelodyItStartedWithAndSkipsBadGroups) {
  // Three groups, of which the middle one has no valid note number. Playback must pass over it and
  // still play 50.
  Load("48r7xxr450r7");
  window->rateBar()->setValue(240);
  window->playButton()->click();
  // Editing keys are not held back by playback, only by the sounding note.
  Caret(0, 1);
  Key(Qt::Key_Delete);
  AwaitQuiet();
  EXPECT_EQ(Words(watching), (std::vector<quint32>{On(48), Off(48), On(50), Off(50)}));
  EXPECT_EQ(window->Melody(), QStringLiteral("xxr450r7"));
}

// The red of the last mark once spread over every symbol of the melody
// opened next, and only the symbols played turned black.
TEST_F(MusicPlaybackTest, AMelodyOpenedOrEnteredAfterAPlaybackShowsInBlack) {
  WriteMelody(QStringLiteral("Other.tlm"), "60r762r764r765r7");
  Load("48r750r7");
  window->rateBar()->setValue(240);
  const auto playToTheEnd = [this] {
    QTest::mouseClick(window->playButton(), Qt::LeftButton);
    AwaitQuiet();
    ASSERT_TRUE(IsMarked(int(window->Symbols().size()) - 1));
    // Shows that the pixel count can see the mark at all; without this, the later checks for zero
    // red pixels would prove nothing.
    ASSERT_GT(RedPixels(), 0);
  };
  playToTheEnd();
  Select(QStringLiteral("Other.tlm"));
  QTest::mouseClick(window->openButton(), Qt::LeftButton);
  ASSERT_EQ(window->Symbols(), QStringLiteral("ssss"));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(IsRed(i)) << i;
  EXPECT_EQ(RedPixels(), 0);

  playToTheEnd();
  // The last symbol is still selected from the playback, so the new note goes in before it, at
  // index 3. It shows as "q" because this window's duration was never changed from a quarter.
  ClickKey(48);
  AwaitQuiet();
  ASSERT_EQ(window->Symbols(), QStringLiteral("sssqs"));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(IsRed(i)) << i;
  EXPECT_EQ(RedPixels(), 0);
}

// The bars and the lists answer during a note; the notes play on.
TEST_F(MusicPlaybackTest, TheBarsAndTheListsWorkWhileAMelodyPlays) {
  WriteMelody(QStringLiteral("Other.tlm"), "60r4");
  Load("48r060r0");
  window->rateBar()->setValue(240);
  QTest::mouseClick(window->playButton(), Qt::LeftButton);
  ASSERT_TRUE(window->NoteSounding());

  QSlider* bar = window->volumeBar();
  QStyleOptionSlider option;
  // QSlider keeps its own way of filling this option protected, so the fields that decide where
  // the handle lies are copied by hand.
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  const QPoint from = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar).center();
  // The far right end of the bar, so the drag must reach the maximum, 100, wherever the handle
  // began.
  const QPoint to(bar->width() - 1, from.y());
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  QTest::mouseMove(bar, to);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
  EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(window->volumeValueLabel()->text(), QStringLiteral("100"));
  EXPECT_EQ(watching.Volumes().back(), 0xFFFFFFFFu);

  QListWidget* durations = window->durationList();
  QTest::mouseClick(durations->viewport(), Qt::LeftButton, {}, durations->visualItemRect(durations->item(0)).center());
  EXPECT_EQ(durations->currentRow(), 0);
  QListWidget* melodies = window->melodyList();
  const auto other = melodies->findItems(QStringLiteral("Other.tlm"), Qt::MatchExactly).first();
  QTest::mouseClick(melodies->viewport(), Qt::LeftButton, {}, melodies->visualItemRect(other).center());
  EXPECT_EQ(melodies->currentItem(), other);

  EXPECT_TRUE(window->NoteSounding());
  // Still only the first note-on: neither the drag nor the clicks have cut the note short or
  // brought the next one forward.
  EXPECT_EQ(Words(watching), (std::vector<quint32>{On(48)}));
  AwaitQuiet();
  EXPECT_EQ(Words(watching), (std::vector<quint32>{On(48), Off(48), On(60), Off(60)}));
}

// Escape belongs to the Stop button here: it stops a playback, as Stop
// does, and never closes the editor.
TEST_F(MusicPlaybackTest, EscapeStopsThePlaybackAndLeavesTheEditorOpen) {
  Load("48r460r462r4");
  window->rateBar()->setValue(240);
  // First with nothing playing, when Escape has nothing to stop and a dialog would normally close
  // on it.
  for (QWidget* control : {static_cast<QWidget*>(window->symbolView()), static_cast<QWidget*>(window->nameEdit()),
                           static_cast<QWidget*>(window->volumeBar())}) {
    control->setFocus();
    Key(Qt::Key_Escape);
    ASSERT_TRUE(window->isVisible()) << control->objectName().toStdString();
  }
  QTest::mouseClick(window->playButton(), Qt::LeftButton);
  // Sent during the first of three notes. That note still gets its note-off, and 60 and 62 are
  // never started.
  Key(Qt::Key_Escape);
  AwaitQuiet();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->Idle());
  EXPECT_EQ(Words(watching), (std::vector<quint32>{On(48), Off(48)}));
  EXPECT_EQ(window->Melody(), QStringLiteral("48r460r462r4"));
}

// ------------------------------------------------------------------- files

TEST_F(MusicEditorTest, SaveWritesTheMelodyAndAsksBeforeReplacing) {
  Enter({48, 0, 52});
  window->nameEdit()->setText(QStringLiteral("Ode"));
  // The scripted answers, one for each question the next action is expected to ask. A first save
  // asks nothing beforehand and only reports that it is done.
  dialogs.askAnswers = {kOk};
  window->saveButton()->click();
  EXPECT_EQ(FileBytes(MelodyPath(QStringLiteral("Ode.tlm"))), QByteArray("48r700r752r7"));
  EXPECT_EQ(dialogs.QuestionTexts(), QStringList{QStringLiteral("Melodiya yadda saxlanıldı")});
  EXPECT_EQ(dialogs.questions.back().captions, QStringList{QStringLiteral("Oldu")});
  EXPECT_EQ(dialogs.questions.back().kind, DialogKind::Information);
  EXPECT_EQ(dialogs.questions.back().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(Listed(), QStringList{QStringLiteral("Ode.tlm")});

  // Saving again asks; No writes nothing but the list is still refreshed.
  Enter({60});
  // Added without the window knowing, so its appearance in the list below proves the refresh.
  WriteMelody(QStringLiteral("Other.tlm"), "60r4");
  dialogs.askAnswers = {kCancel};
  window->saveButton()->click();
  EXPECT_EQ(FileBytes(MelodyPath(QStringLiteral("Ode.tlm"))), QByteArray("48r700r752r7"));
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("Bu adda melodiya mövcuddur. Üzərinə yazılsın?"));
  EXPECT_EQ(dialogs.questions.back().captions, (QStringList{QStringLiteral("Hə"), QStringLiteral("Yox")}));
  EXPECT_EQ(dialogs.questions.back().kind, DialogKind::Confirmation);
  EXPECT_EQ(dialogs.questions.back().buttons, QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Ode.tlm"), QStringLiteral("Other.tlm")}));

  // Yes replaces it.
  dialogs.askAnswers = {kOk, kOk};
  window->saveButton()->click();
  EXPECT_EQ(FileBytes(MelodyPath(QStringLiteral("Ode.tlm"))), QByteArray("48r700r752r760r7"));
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("Melodiya yadda saxlanıldı"));

  // An empty name box saves ".tlm"; an empty melody is an empty file.
  Caret(0, 4);
  Key(Qt::Key_Delete);
  ASSERT_TRUE(window->Melody().isEmpty());
  window->nameEdit()->clear();
  dialogs.askAnswers = {kOk};
  window->saveButton()->click();
  EXPECT_EQ(FileBytes(MelodyPath(QStringLiteral(".tlm"))), QByteArray());
  EXPECT_TRUE(Listed().contains(QStringLiteral(".tlm")));
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(MusicEditorTest, NamesThatLeaveTheMusicFolderAreRefused) {
  Enter({60});
  const QString outside = dir.filePath(QStringLiteral("outside"));
  for (const QString& name : {QStringLiteral("../escape"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                              QStringLiteral("."), QStringLiteral(".."), outside}) {
    SCOPED_TRACE(name.toStdString());
    window->nameEdit()->setText(name);
    dialogs.askAnswers = {kOk};
    window->saveButton()->click();
    EXPECT_EQ(dialogs.QuestionTexts().last(), RefusedMelodyNameNotice().In(Language::Azerbaijani));
    EXPECT_EQ(dialogs.questions.back().kind, DialogKind::Information);
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.tlm"))));
  EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral(".tlm")));
  // Hidden entries are included because a name made of dots would leave a file whose name starts
  // with a dot, which a plain listing leaves out.
  EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  // A name with dots inside is an ordinary name.
  window->nameEdit()->setText(QStringLiteral("..Ode. v2"));
  dialogs.askAnswers = {kOk};
  window->saveButton()->click();
  EXPECT_EQ(FileBytes(MelodyPath(QStringLiteral("..Ode. v2.tlm"))), QByteArray("60r7"));
}

TEST_F(MusicEditorTest, AFailedWriteNamesTheFileAndTheReasonAndChangesNothing) {
  Enter({60});
  ASSERT_TRUE(QDir().mkpath(MelodyPath(QStringLiteral("Ode.tlm"))));  // a folder in the way
  // Stands ready to betray a refresh: it must still be absent from the list after the failed save.
  WriteMelody(QStringLiteral("Later.tlm"), "");
  window->nameEdit()->setText(QStringLiteral("Ode"));
  window->saveButton()->click();
  ASSERT_EQ(dialogs.errors.size(), 1);
  const QString prefix =
      QStringLiteral("\"%1\" faylını yazmaq mümkün olmadı: ").arg(MelodyPath(QStringLiteral("Ode.tlm")));
  EXPECT_TRUE(dialogs.errors[0].startsWith(prefix)) << dialogs.errors[0].toStdString();
  EXPECT_GT(dialogs.errors[0].size(), prefix.size());  // the system's reason
  EXPECT_TRUE(dialogs.questions.empty());      // no "saved"
  EXPECT_FALSE(Listed().contains(QStringLiteral("Later.tlm")));  // not refreshed

  // A full disk: the melody saved before stays whole.
  SmallDisk disk;
  Open(MusicFolders(disk.Folder()));
  Enter({48, 50});
  window->nameEdit()->setText(QStringLiteral("Song"));
  // The first answer is for the notice of the save that succeeds, the second for the question
  // whether to overwrite, asked by the save on the full disk.
  dialogs.askAnswers = {kOk, kOk};
  window->saveButton()->click();
  disk.Fill();
  Enter({52});
  window->saveButton()->click();
  ASSERT_EQ(dialogs.errors.size(), 2);
  EXPECT_TRUE(dialogs.errors[1].endsWith(QStringLiteral("No space left on device"))) << dialogs.errors[1].toStdString();
  // The second save was confirmed and then failed, so the file must still hold the first two
  // notes, neither emptied nor cut short.
  EXPECT_EQ(FileBytes(disk.Path(QStringLiteral("Song.tlm"))), QByteArray("48r750r7"));
}

// Saving over a link would write to whatever file it leads to.
TEST_F(MusicEditorTest, SaveRefusesALinkInTheMusicFolderAndSaysWhy) {
  QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath(QStringLiteral("notes.txt"));
  {
    // The inner block closes the file, so its bytes are on disk before the link is made and the
    // contents are compared.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
  }
  ASSERT_TRUE(QDir().mkpath(Folder()));
  ASSERT_TRUE(QFile::link(target, MelodyPath(QStringLiteral("Song.tlm"))));
  Refresh();
  EXPECT_EQ(Listed(), QStringList());
  Enter({60});
  window->nameEdit()->setText(QStringLiteral("Song"));
  window->saveButton()->click();
  EXPECT_TRUE(dialogs.questions.empty());  // neither "overwrite?" nor "saved"
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_EQ(dialogs.errors[0], QStringLiteral("\"%1\" faylını yazmaq mümkün olmadı: a symbolic link, not a file of its own")
                                   .arg(MelodyPath(QStringLiteral("Song.tlm"))));
  EXPECT_EQ(FileBytes(target), QByteArray("keep me"));
  EXPECT_TRUE(QFileInfo(MelodyPath(QStringLiteral("Song.tlm"))).isSymLink());
}

TEST_F(MusicEditorTest, OpenLoadsTheSelectedMelodyOrSaysWhyNot) {
  WriteMelody(QStringLiteral("Song.tlm"), "60r400r262r6");
  // The second group, "62rx", has no valid duration code. Reading the symbols stops there, so the
  // valid "64r4" after it gets no symbol either.
  WriteMelody(QStringLiteral("Bad.tlm"), "60r462rx64r4");
  WriteMelody(QStringLiteral("Gone.tlm"), "60r4");
  Refresh();
  EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Bad.tlm"), QStringLiteral("Gone.tlm"), QStringLiteral("Song.tlm")}));

  dialogs.askAnswers = {kOk};
  window->openButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts(), QStringList{QStringLiteral("Siyahıdan melodiya seçin")});

  Select(QStringLiteral("Song.tlm"));
  window->openButton()->click();
  EXPECT_EQ(window->Melody(), QStringLiteral("60r400r262r6"));
  EXPECT_EQ(window->symbolView()->toPlainText(), QStringLiteral("qHe"));
  EXPECT_EQ(window->nameEdit()->text(), QStringLiteral("Melodiya1"));  // the name box stays

  // A file gone since the list was made: the melody stays as it was.
  QFile::remove(MelodyPath(QStringLiteral("Gone.tlm")));
  Select(QStringLiteral("Gone.tlm"));
  dialogs.askAnswers = {kOk};
  window->openButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("Belə bir melodiya yoxdur"));
  EXPECT_EQ(window->Melody(), QStringLiteral("60r400r262r6"));

  // A bad duration: the whole text, the symbols before it, and the notice.
  Select(QStringLiteral("Bad.tlm"));
  dialogs.askAnswers = {kOk};
  window->openButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("Belə bir melodiya yoxdur"));
  EXPECT_EQ(window->Melody(), QStringLiteral("60r462rx64r4"));
  EXPECT_EQ(window->symbolView()->toPlainText(), QStringLiteral("q"));

  // A double click opens as well.
  const auto song = window->melodyList()->findItems(QStringLiteral("Song.tlm"), Qt::MatchExactly).first();
  const QRect cell = window->melodyList()->visualItemRect(song);
  ASSERT_TRUE(cell.isValid());
  // A real double click: press and release, then the second press comes
  // as the double click.
  QTest::mouseClick(window->melodyList()->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(window->melodyList()->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(window->Melody(), QStringLiteral("60r400r262r6"));
  // The same three as before the double click, so opening the intact melody raised no notice.
  EXPECT_EQ(dialogs.questions.size(), 3);
}

TEST_F(MusicEditorTest, DeleteAsksAndSaysWhatHappened) {
  WriteMelody(QStringLiteral("Ode.tlm"), "60r4");
  WriteMelody(QStringLiteral("Gone.tlm"), "60r4");
  Refresh();

  dialogs.askAnswers = {kOk};
  window->deleteButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts(), QStringList{QStringLiteral("Siyahıdan melodiya seçin")});

  Select(QStringLiteral("Ode.tlm"));
  dialogs.askAnswers = {kCancel};
  window->deleteButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("\"Ode.tlm\" melodiyası silinsin?"));
  EXPECT_EQ(dialogs.questions.back().kind, DialogKind::Confirmation);
  EXPECT_TRUE(QFileInfo::exists(MelodyPath(QStringLiteral("Ode.tlm"))));

  // Selects the entry anew instead of counting on the selection to outlast the cancelled question.
  Select(QStringLiteral("Ode.tlm"));
  dialogs.askAnswers = {kOk};
  window->deleteButton()->click();
  EXPECT_FALSE(QFileInfo::exists(MelodyPath(QStringLiteral("Ode.tlm"))));
  EXPECT_EQ(Listed(), QStringList{QStringLiteral("Gone.tlm")});

  QFile::remove(MelodyPath(QStringLiteral("Gone.tlm")));
  Select(QStringLiteral("Gone.tlm"));
  dialogs.askAnswers = {kOk};
  window->deleteButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("\"Gone.tlm\" adlı melodiya mövcud deyil"));
  // The stale entry goes even though there was no file to delete.
  EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(MusicEditorTest, AMelodyThatCannotBeDeletedIsReported) {
  ReadOnlyFolder locked(QStringLiteral("Song.tlm"), "60r4");
  ASSERT_TRUE(locked.Ready());
  Open(MusicFolders(QFileInfo(locked.File()).path()));
  Select(QStringLiteral("Song.tlm"));
  // One answer confirms the deletion, the other closes the notice that it failed.
  dialogs.askAnswers = {kOk, kOk};
  window->deleteButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(),
            QStringLiteral("\"Song.tlm\" melodiyasının silinməsi mümkün olmadı. Təkrar yoxlayın"));
  EXPECT_TRUE(QFileInfo::exists(locked.File()));
  EXPECT_EQ(Listed(), QStringList{QStringLiteral("Song.tlm")});
}

TEST_F(MusicEditorTest, ReadOnlyMelodiesAreListedOpenedAndPlayedButNeverDeleted) {
  QTemporaryDir shipped;
  QFile file(shipped.filePath(QStringLiteral("Twinkle.tlm")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("60r7");
  // Closed here so that its bytes are written before the file is copied below.
  file.close();
  WriteMelody(QStringLiteral("Mine.tlm"), "64r7");
  WriteMelody(QStringLiteral("Twinkle.tlm"), "72r7");  // the pupil's own comes first
  QFile(shipped.filePath(QStringLiteral("Twinkle.tlm"))).copy(shipped.filePath(QStringLiteral("Star.tlm")));
  // The second argument holds the folders that are only read from. A name found in both places is
  // listed once and opens the pupil's file, which is why Twinkle gives 72 and not 60.
  Open(MusicFolders(Folder(), {shipped.path()}));
  EXPECT_EQ(Listed(),
            (QStringList{QStringLiteral("Mine.tlm"), QStringLiteral("Star.tlm"), QStringLiteral("Twinkle.tlm")}));

  Select(QStringLiteral("Twinkle.tlm"));
  window->openButton()->click();
  EXPECT_EQ(window->Melody(), QStringLiteral("72r7"));
  Select(QStringLiteral("Star.tlm"));
  window->openButton()->click();
  EXPECT_EQ(window->Melody(), QStringLiteral("60r7"));

  // A single answer: the refusal comes straight away, without asking first whether to delete.
  dialogs.askAnswers = {kOk};
  window->deleteButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(),
            QStringLiteral("\"Star.tlm\" melodiyası yalnız oxumaq üçündür, onu silmək olmaz"));
  EXPECT_TRUE(QFileInfo::exists(shipped.filePath(QStringLiteral("Star.tlm"))));

  // The hidden test button plays it on the worker at tempo 240.
  Select(QStringLiteral("Star.tlm"));
  window->testButton()->click();
  // The worker plays on its own, outside the window's note handling, so AwaitQuiet would not wait
  // for it.
  worker->WaitUntilFinished();
  const auto events = sink.Events();
  ASSERT_EQ(Words(sink), (std::vector<quint32>{On(60), Off(60)}));
  // A sixteenth at tempo 240 lasts 25 ms. The rate bar was not touched in this window, so the
  // tempo does not come from there.
  ExpectSpacing(events[0].milliseconds, events[1].milliseconds, 25);
}

TEST_F(MusicEditorTest, WhilePlayingOpenAndDeleteWaitAndSaveOnlyRefreshes) {
  WriteMelody(QStringLiteral("Long.tlm"), "60r060r0");
  Refresh();
  Select(QStringLiteral("Long.tlm"));
  window->openButton()->click();
  window->rateBar()->setValue(240);
  window->playButton()->click();
  // Between the two notes the queued clicks run while the editor plays.
  window->openButton()->click();
  window->deleteButton()->click();
  // Written during the playback. It can reach the list only through the Save click that follows,
  // which must not write a file of its own under the default name.
  WriteMelody(QStringLiteral("New.tlm"), "");
  window->saveButton()->click();
  window->stopButton()->click();
  AwaitQuiet();
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_TRUE(QFileInfo::exists(MelodyPath(QStringLiteral("Long.tlm"))));
  EXPECT_FALSE(QFileInfo::exists(MelodyPath(QStringLiteral("Melodiya1.tlm"))));
  EXPECT_TRUE(Listed().contains(QStringLiteral("New.tlm")));
  EXPECT_EQ(Words(sink), (std::vector<quint32>{On(60), Off(60)}));
}

TEST_F(MusicEditorTest, TheTestButtonNeedsASelection) {
  dialogs.askAnswers = {kOk};
  window->testButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts(), QStringList{QStringLiteral("Siyahıdan melodiya seçin")});
  EXPECT_FALSE(window->testButton()->isVisible());
}

// ------------------------------------------------------------------ export

TEST_F(MusicEditorTest, ExportWritesTheMelodyAsAMidiFile) {
  // The line break at the end of the file must not reach the export; the expected file below is
  // made from the text without it.
  WriteMelody(QStringLiteral("Song.tlm"), "60r262r6\r\n");
  Refresh();
  Enter({48, 0, 52}, kQuarter);
  // Set after Enter, which leaves the rate at 240.
  window->rateBar()->setValue(90);
  const QString fromView = dir.filePath(QStringLiteral("view.mid"));
  dialogs.saveAnswers = {fromView};
  window->exportMelodyAction()->trigger();
  EXPECT_EQ(dialogs.saveRequests.back().initialName, QStringLiteral("Melodiya1.mid"));
  EXPECT_EQ(FileBytes(fromView), MelodyToMidiFile(QStringLiteral("48r400r452r4"), 90));

  Select(QStringLiteral("Song.tlm"));
  const QString fromList = dir.filePath(QStringLiteral("list.mid"));
  dialogs.saveAnswers = {fromList};
  window->exportListedAction()->trigger();
  EXPECT_EQ(dialogs.saveRequests.back().initialName, QStringLiteral("Song.mid"));
  EXPECT_EQ(FileBytes(fromList), MelodyToMidiFile(QStringLiteral("60r262r6"), 90));
  // Format 0, one track, 480 ticks per quarter.
  EXPECT_TRUE(FileBytes(fromList).startsWith(QByteArray("MThd\0\0\0\6\0\0\0\1\1\xE0", 14)));

  // Cancelled: nothing; a file that cannot be written: the error box.
  dialogs.saveAnswers = {QString()};
  window->exportMelodyAction()->trigger();
  dialogs.saveAnswers = {dir.filePath(QStringLiteral("no/such/folder/x.mid"))};
  window->exportMelodyAction()->trigger();
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("x.mid")));
  // Export is the only entry, so the menu offers none of a text box's usual commands, such as
  // Paste.
  EXPECT_EQ(window->symbolView()->contextMenu()->actions(), QList<QAction*>{window->exportMelodyAction()});
}

// --------------------------------------------------- languages and labels

TEST_F(MusicEditorTest, LanguageSwitchAndBackRestoresEveryCaption) {
  WriteMelody(QStringLiteral("Ode.tlm"), "");
  Refresh();
  EXPECT_EQ(Captions(), Expected(Language::Azerbaijani, kShowSymbols));
  window->ApplyLanguage(Language::Russian);
  EXPECT_EQ(Captions(), Expected(Language::Russian, kShowSymbols));
  // Showing the labels before the next switch makes the new language apply to the button's other
  // text as well.
  window->symbolsButton()->click();
  window->ApplyLanguage(Language::English);
  EXPECT_EQ(Captions(), Expected(Language::English, kHideSymbols));
  EXPECT_EQ(window->symbolsButton()->text(), QStringLiteral("Hide symbols"));
  EXPECT_EQ(window->exportMelodyAction()->text(), QStringLiteral("Export as MIDI file…"));
  window->symbolsButton()->click();
  window->ApplyLanguage(Language::Azerbaijani);
  EXPECT_EQ(Captions(), Expected(Language::Azerbaijani, kShowSymbols));

  // Notices follow the language, quoted names too.
  window->ApplyLanguage(Language::Russian);
  Select(QStringLiteral("Ode.tlm"));
  dialogs.askAnswers = {kCancel};
  window->deleteButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("\"Ode.tlm\" удалить мелодию?"));
  EXPECT_EQ(dialogs.questions.back().captions, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
  window->ApplyLanguage(Language::English);
  dialogs.askAnswers = {kOk};
  // Nothing is selected any more by now, although Ode.tlm was when Delete was cancelled, so Open
  // asks for a selection.
  window->openButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("Select a melody from the list"));
  EXPECT_EQ(dialogs.questions.back().captions, QStringList{QStringLiteral("Ok")});
}

TEST_F(MusicEditorTest, EnglishNoticesOfTheMelodyFilesAreWholeSentences) {
  WriteMelody(QStringLiteral("Ode.tlm"), "60r4");
  WriteMelody(QStringLiteral("Gone.tlm"), "60r4");
  WriteMelody(QStringLiteral("Lost.tlm"), "60r4");
  Refresh();
  window->ApplyLanguage(Language::English);

  window->nameEdit()->setText(QStringLiteral("Ode"));
  dialogs.askAnswers = {kCancel};
  window->saveButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("There is a melody with this name. Overwrite?"));

  QFile::remove(MelodyPath(QStringLiteral("Gone.tlm")));
  QFile::remove(MelodyPath(QStringLiteral("Lost.tlm")));
  Select(QStringLiteral("Gone.tlm"));
  dialogs.askAnswers = {kOk};
  window->openButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("No such melody exists"));

  Select(QStringLiteral("Lost.tlm"));
  dialogs.askAnswers = {kOk};
  window->deleteButton()->click();
  EXPECT_EQ(dialogs.QuestionTexts().last(), QStringLiteral("\"Lost.tlm\" melody does not exist with this name"));
}

TEST_F(MusicEditorTest, TheSymbolsButtonLabelsTheKeysWithTheirComputerKeys) {
  window->symbolsButton()->click();
  EXPECT_TRUE(window->SymbolsShown());
  EXPECT_EQ(window->symbolsButton()->text(), QStringLiteral("Simvolları gizlə"));
  EXPECT_EQ(window->pianoKey(60)->text(), QStringLiteral("i"));
  EXPECT_EQ(window->pianoKey(60)->ForeColor(), QColor(Qt::black));
  EXPECT_EQ(window->pianoKey(61)->text(), QStringLiteral("9"));
  EXPECT_EQ(window->pianoKey(61)->ForeColor(), QColor(Qt::white));
  EXPECT_EQ(window->pianoKey(65)->text(), QStringLiteral("["));
  EXPECT_EQ(window->pianoKey(83)->text(), QStringLiteral("."));
  for (const PcKey& key : kPcKeys) {
    EXPECT_EQ(window->pianoKey(key.note)->text(), QLatin1StringView(key.label)) << key.note;
    EXPECT_EQ(window->pianoKey(key.note)->ForeColor(), key.black ? QColor(Qt::white) : QColor(Qt::black)) << key.note;
  }
  window->symbolsButton()->click();
  EXPECT_EQ(window->symbolsButton()->text(), QStringLiteral("Simvolları göstər"));
  for (const PcKey& key : kPcKeys) EXPECT_TRUE(window->pianoKey(key.note)->text().isEmpty()) << key.note;
}

TEST_F(MusicEditorTest, ScreenReadersGetPitchesCaptionsAndTheMelody) {
  // The octave is the note number divided by 12, less one: 48 gives C3, and 83, which is 6 times
  // 12 plus 11, gives B5.
  EXPECT_EQ(AccessibleName(window->pianoKey(48)), QStringLiteral("C3"));
  EXPECT_EQ(AccessibleName(window->pianoKey(49)), QStringLiteral("C#3"));
  EXPECT_EQ(AccessibleName(window->pianoKey(83)), QStringLiteral("B5"));
  EXPECT_EQ(AccessibleName(window->playButton()), QStringLiteral("Başla"));
  EXPECT_EQ(AccessibleName(window->stopButton()), QStringLiteral("Dur"));
  EXPECT_EQ(AccessibleName(window->pauseKey()), QStringLiteral("Pauza"));
  EXPECT_EQ(AccessibleName(window->volumeBar()), QStringLiteral("Səsin yüksəkliyi"));
  EXPECT_EQ(AccessibleName(window->melodyList()), QStringLiteral("Yadda saxlanılmış melodiyalar"));
  Enter({48, 0, 61}, kQuarter);
  // The description names each group's pitch and length in words. The rest is translated along
  // with the window, while the pitch names stay the same.
  EXPECT_EQ(window->symbolView()->accessibleDescription(), QStringLiteral("C3 1/4, Pauza 1/4, C#4 1/4"));
  window->ApplyLanguage(Language::English);
  EXPECT_EQ(AccessibleName(window->pianoKey(48)), QStringLiteral("C3"));
  EXPECT_EQ(AccessibleName(window->playButton()), QStringLiteral("Start"));
  EXPECT_EQ(AccessibleName(window->rateBar()), QStringLiteral("Melody speed"));
  EXPECT_EQ(AccessibleName(window->durationList()), QStringLiteral("Note length"));
  EXPECT_EQ(window->symbolView()->accessibleDescription(), QStringLiteral("C3 1/4, Pause 1/4, C#4 1/4"));
  EXPECT_EQ(window->durationList()->item(3)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("3/8"));
}

TEST_F(MusicEditorTest, BarsShowTheirPositionsAndTheVolumeReachesTheOutput) {
  window->volumeBar()->setValue(100);
  window->rateBar()->setValue(200);
  EXPECT_EQ(window->volumeValueLabel()->text(), QStringLiteral("100"));
  EXPECT_EQ(window->rateValueLabel()->text(), QStringLiteral("200"));
  window->volumeBar()->setValue(0);
  // Exactly two entries, so opening the window sends no volume of its own.
  EXPECT_EQ(sink.Volumes(), (std::vector<quint32>{0xFFFFFFFFu, 0u}));
  EXPECT_EQ(window->size(), QSize(764, 600));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Musiqi redaktoru"));
}

// ------------------------------------------------------ from the main window

// The main window with the music editor that its tool button shows, joined
// as at start-up.
class MusicEditorFromMainWindow : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    worker = std::make_unique<WorkerMusicPort>(MusicFolders(dir.path()), sink);
    // Given the main window as parent, so Qt deletes it together with that window and the fixture
    // keeps only a plain pointer.
    editor = new MusicEditorWindow(sink, *worker, MusicFolders(dir.path()), dialogs, form.get());
    form->SetMusicEditor(editor);
    QObject::connect(form.get(), &MainWindow::LanguageChanged, editor, &MusicEditorWindow::ApplyLanguage);
  }

  RecordingMidiSink sink;
  std::unique_ptr<WorkerMusicPort> worker;
  MusicEditorWindow* editor = nullptr;  // the window's child
};

TEST_F(MusicEditorFromMainWindow, TheToolButtonShowsItModallyAsOftenAsWantedKeepingItsContents) {
  EXPECT_FALSE(editor->isVisible());

  int shown = 0;
  const auto enterAndClose = [&] {
    // Must be set before the action is triggered, because that call does not return while the
    // modal editor is open. The timer then fires in the editor's own event loop, where the checks
    // run and the editor is closed.
    QTimer::singleShot(0, editor, [&] {
      ++shown;
      EXPECT_TRUE(editor->isModal());
      EXPECT_TRUE(editor->isVisible());
      editor->rateBar()->setValue(240);
      editor->durationList()->setCurrentRow(kSixteenth);
      editor->pianoKey(60)->click();
      EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->NoteSounding(); }));
      // Ends the modal loop, which lets the trigger below return.
      editor->close();
    });
    form->action(QStringLiteral("musicEditorAction"))->trigger();
  };
  ASSERT_TRUE(form->action(QStringLiteral("musicEditorAction"))->isEnabled());
  enterAndClose();
  // Changes the language while the editor is hidden; the title checked at the end shows that it
  // followed all the same.
  form->action(QStringLiteral("russianAction"))->trigger();
  enterAndClose();
  // Proves that the checks inside the timer really ran both times.
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(editor->isVisible());
  // One note from each opening: closing only hides the editor, so the second note joins the first.
  EXPECT_EQ(editor->Melody(), QStringLiteral("60r760r7"));
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Музыкальный редактор"));
  form->action(QStringLiteral("azerbaijaniAction"))->trigger();
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Musiqi redaktoru"));
}

}  // namespace
}  // namespace telvaro::testing
