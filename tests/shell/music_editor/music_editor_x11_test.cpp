// The music editor's keyboard on a real X server (Xvfb): keys go in through
// XTest as a pupil's keys do, with the server's key codes, its layouts (set
// with setxkbmap) and its auto-repeat.

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QListWidget>
#include <QSlider>
#include <QTest>

#include <memory>
#include <vector>

#include "music/playback.h"
#include "music/recording.h"
#include "shell/music_editor/music_editor_window.h"
#include "shell/shell_fixture.h"

namespace telvaro::testing {
namespace {

// XTest, defined at the end of the file: the X11 headers define macros
// (KeyPress, None, Bool ...) that clash with Qt's names.
bool HasXTest(Display* display);
void FakeKey(Display* display, unsigned code, bool down);

constexpr quint32 kProgramChange = 0xC0;
constexpr quint32 On(int note) { return 0x007F0090u | quint32(note) << 8; }
constexpr quint32 Off(int note) { return 0x007F0080u | quint32(note) << 8; }

// X11 key codes of the keys that bear [ ] = , . on a US keyboard.
constexpr unsigned kBracketLeft = 34;
constexpr unsigned kBracketRight = 35;
constexpr unsigned kEqual = 21;
constexpr unsigned kComma = 59;
constexpr unsigned kPeriod = 60;
constexpr unsigned kQ = 24;

// The key presses the window's controls receive.
class PressLog : public QObject {
 public:
  struct Press {
    int key;
    quint32 code;
    bool repeat;
  };
  std::vector<Press> presses;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
      const auto* key = static_cast<QKeyEvent*>(event);
      presses.push_back({key->key(), key->nativeScanCode(), key->isAutoRepeat()});
    }
    return false;
  }
};

class MusicEditorOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under Xvfb with QT_QPA_PLATFORM=xcb";
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11 && x11->display());
    display_ = x11->display();
    ASSERT_TRUE(HasXTest(display_));
    worker_ = std::make_unique<WorkerMusicPort>(MusicFolders(dir_.path()), sink_);
    window_ = std::make_unique<MusicEditorWindow>(sink_, *worker_, MusicFolders(dir_.path()), dialogs_);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->symbolView()->setFocus();
    qApp->installEventFilter(&log_);
  }
  void TearDown() override { qApp->removeEventFilter(&log_); }

  // The desktop's keyboard gets `layout` alone, as a pupil's desktop set
  // to it would have.
  void UseLayout(const char* layout) {
    QProcess setxkbmap;
    setxkbmap.start(QStringLiteral(TELVARO_SETXKBMAP), {QStringLiteral("-layout"), QLatin1StringView(layout)});
    ASSERT_TRUE(setxkbmap.waitForFinished(10000));
    ASSERT_EQ(setxkbmap.exitCode(), 0) << setxkbmap.readAllStandardError().toStdString();
  }
  void Send(unsigned code, bool down) { FakeKey(display_, code, down); }
  void AwaitQuiet() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window_->NoteSounding() && !window_->Playing(); }, 10000));
  }

  QTemporaryDir dir_;
  RecordingMidiSink sink_;
  FakeDialogs dialogs_;
  std::unique_ptr<WorkerMusicPort> worker_;
  std::unique_ptr<MusicEditorWindow> window_;
  Display* display_ = nullptr;
  PressLog log_;
};

// Under the Azerbaijani and Russian layouts the keys of [ ] = , . bear
// other letters; they still play the notes of their places.
TEST_F(MusicEditorOnX11, NoteKeysPlayByTheirPlaceUnderTheAzAndRuLayouts) {
  struct Place {
    unsigned code;
    int note;
    int az;  // the key the layout gives there
    int ru;
  };
  const Place places[] = {
      {kBracketLeft, 65, Qt::Key_Odiaeresis, 0x425},   // ö, х
      {kBracketRight, 67, 0x11E, 0x42A},               // ğ, ъ
      {kEqual, 66, Qt::Key_Equal, Qt::Key_Equal},      // =, =
      {kComma, 81, Qt::Key_Ccedilla, 0x411},           // ç, б
      {kPeriod, 83, 0x15E, 0x42E},                     // ş, ю
  };
  window_->rateBar()->setValue(240);
  window_->durationList()->setCurrentRow(7);
  for (const char* layout : {"az", "ru"}) {
    SCOPED_TRACE(layout);
    UseLayout(layout);
    for (const Place& place : places) {
      SCOPED_TRACE(place.note);
      const QString before = window_->Melody();
      log_.presses.clear();
      Send(place.code, true);
      Send(place.code, false);
      ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Melody().size() > before.size(); }));
      AwaitQuiet();
      EXPECT_EQ(window_->Melody(), before + QStringLiteral("%1r7").arg(place.note));
      ASSERT_FALSE(log_.presses.empty());
      EXPECT_EQ(log_.presses.front().code, place.code);
      EXPECT_EQ(log_.presses.front().key, QLatin1StringView(layout) == QLatin1String("az") ? place.az : place.ru);
    }
  }
  EXPECT_EQ(window_->Symbols(), QString(10, QLatin1Char('s')));
}

// A key held for a second and a half repeats some twenty times; the note
// goes in and sounds once.
TEST_F(MusicEditorOnX11, AHeldNoteKeyEntersAndSoundsOneNote) {
  UseLayout("us");
  Send(kQ, true);
  QTest::qWait(1500);
  Send(kQ, false);
  QTest::qWait(300);
  AwaitQuiet();
  int repeats = 0;
  for (const PressLog::Press& press : log_.presses) repeats += press.repeat ? 1 : 0;
  EXPECT_GT(repeats, 5) << "the server did not repeat the held key";
  EXPECT_EQ(window_->Melody(), QStringLiteral("48r4"));
  EXPECT_EQ(Words(sink_), (std::vector<quint32>{kProgramChange, On(48), Off(48)}));
}

}  // namespace
}  // namespace telvaro::testing

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace telvaro::testing {
namespace {

bool HasXTest(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(display, &event, &error, &major, &minor);
}

void FakeKey(Display* display, unsigned code, bool down) {
  XTestFakeKeyEvent(display, code, down, CurrentTime);
  XFlush(display);
}

}  // namespace
}  // namespace telvaro::testing
