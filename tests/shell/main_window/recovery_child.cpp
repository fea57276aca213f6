// A pupil's Telvaro with unsaved work: it types the program given as its
// argument into a shown main window, says "ready" on its output, and runs
// until the recovery test ends it, with SIGKILL or as a session ends.

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdio>

#include "shell/common/dialogs.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/session_end.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  telvaro::WidgetDialogProvider dialogs;
  telvaro::MainWindow window(dialogs);
  telvaro::SessionEndWatcher sessionEnd;
  QObject::connect(&sessionEnd, &telvaro::SessionEndWatcher::Ending, &window, &telvaro::MainWindow::EndSession);
  window.show();
  window.codeEdit()->insertPlainText(QString::fromUtf8(argv[1]));
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}
