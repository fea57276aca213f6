// A pupil's Telvaro killed with unsaved work: it types the program given as
// its argument into a shown main window and runs until the recovery test
// ends it with SIGKILL.

#include <QApplication>
#include <QPlainTextEdit>

#include "shell/common/dialogs.h"
#include "shell/main_window/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  telvaro::WidgetDialogProvider dialogs;
  telvaro::MainWindow window(dialogs);
  window.show();
  window.codeEdit()->insertPlainText(QString::fromUtf8(argv[1]));
  return app.exec();
}
