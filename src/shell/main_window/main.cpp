// telvaro: the desktop application.

#include <QApplication>
#include <QTimer>

#include "music/fluidsynth_sink.h"
#include "music/melody.h"
#include "music/playback.h"
#include "shell/help_window/about_window.h"
#include "shell/common/dialogs.h"
#include "shell/help_window/help_window.h"
#include "shell/main_window/main_window.h"
#include "shell/music_editor/music_editor_window.h"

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
  QApplication::setWindowIcon(mainWindow.windowIcon());
  telvaro::AboutWindow aboutWindow(&mainWindow);
  mainWindow.SetAboutWindow(&aboutWindow);

  // The splash is the only window while it shows; closing it must not end
  // the application.
  QApplication::setQuitOnLastWindowClosed(false);
  aboutWindow.ShowSplash();
  QApplication::setQuitOnLastWindowClosed(true);

  // Made hidden once; the tool button shows it as often as the pupil likes,
  // with what it held the last time.
  telvaro::MusicEditorWindow musicEditor(midi, music, music.Folders(), dialogs, &mainWindow);
  mainWindow.SetMusicEditor(&musicEditor);
  QObject::connect(&mainWindow, &telvaro::MainWindow::LanguageChanged, &musicEditor,
                   &telvaro::MusicEditorWindow::ApplyLanguage);

  telvaro::HelpWindow helpWindow(dialogs, &mainWindow);
  mainWindow.SetHelpWindow(&helpWindow);

  mainWindow.ShowAtStartUp();
  // Once the window is on the screen: the work a crash left behind first,
  // then the program the desktop was asked to open (a double-clicked file).
  QTimer::singleShot(0, &mainWindow, [&mainWindow] {
    mainWindow.document().OfferRecoveryCopy();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) mainWindow.document().OpenFile(arguments.at(1));
  });
  return app.exec();
}
