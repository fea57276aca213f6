// telvaro: the desktop application.

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <memory>

#include "music/fluidsynth_sink.h"
#include "music/melody.h"
#include "music/playback.h"
#include "shell/help_window/about_window.h"
#include "shell/common/dialogs.h"
#include "shell/help_window/help_window.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/session_end.h"
#include "shell/music_editor/music_editor_window.h"

namespace {

// Time enough for the splash to be painted before the rest of the start
// takes the main thread.
constexpr std::chrono::milliseconds kSplashOnScreen{100};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Telvaro"));

  // The MIDI output is opened once and stays open; without a sound card or a
  // soundfont it is silent. Programs' melodies play on the worker.
  telvaro::FluidSynthSink midi;
  telvaro::OpenMidiOutput(midi);
  telvaro::WorkerMusicPort music(telvaro::ApplicationMusicFolders(), midi);

  telvaro::WidgetDialogProvider dialogs;
  telvaro::MainWindow mainWindow(dialogs);
  mainWindow.SetMusicPort(music);
  // A logout or shutdown keeps the pupil's unsaved work for the next start.
  telvaro::SessionEndWatcher sessionEnd;
  QObject::connect(&sessionEnd, &telvaro::SessionEndWatcher::Ending, &mainWindow, &telvaro::MainWindow::EndSession);
  QApplication::setWindowIcon(mainWindow.windowIcon());
  telvaro::AboutWindow aboutWindow(&mainWindow);
  mainWindow.SetAboutWindow(&aboutWindow);

  // The rest of the start is done while the splash shows, once it is on the
  // screen, so that the main window appears as soon as the splash goes: the
  // music editor, made hidden once (the tool button shows it as often as the
  // pupil likes, with what it held the last time), the help window, and the
  // main window's style and native window.
  std::unique_ptr<telvaro::MusicEditorWindow> musicEditor;
  std::unique_ptr<telvaro::HelpWindow> helpWindow;
  const auto finishWindows = [&] {
    if (helpWindow) return;
    musicEditor = std::make_unique<telvaro::MusicEditorWindow>(midi, music, music.Folders(), dialogs, &mainWindow);
    mainWindow.SetMusicEditor(musicEditor.get());
    QObject::connect(&mainWindow, &telvaro::MainWindow::LanguageChanged, musicEditor.get(),
                     &telvaro::MusicEditorWindow::ApplyLanguage);
    helpWindow = std::make_unique<telvaro::HelpWindow>(dialogs, &mainWindow);
    mainWindow.SetHelpWindow(helpWindow.get());
    mainWindow.ensurePolished();
    mainWindow.winId();
  };
  QTimer::singleShot(kSplashOnScreen, &mainWindow, finishWindows);

  // The splash is the only window while it shows; closing it must not end
  // the application.
  QApplication::setQuitOnLastWindowClosed(false);
  aboutWindow.ShowSplash();
  QApplication::setQuitOnLastWindowClosed(true);
  // A splash closed at once (Escape) leaves the rest to be done now.
  finishWindows();

  mainWindow.ShowAtStartUp();
  // Once the window is on the screen: the work that ended Telvaros left
  // behind first, then the program the desktop was asked to open (a
  // double-clicked file).
  QTimer::singleShot(0, &mainWindow, [&mainWindow] {
    mainWindow.document().OfferRecoveryCopy();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) mainWindow.document().OpenFile(arguments.at(1));
  });
  return app.exec();
}
