#pragma once

#include <QMessageBox>
#include <QPrinter>
#include <QUrl>

#include <cstdio>
#include <memory>

#include "shell/common/dialogs.h"

namespace telvaro {

// The benchmarks never open a dialog: file dialogs are cancelled, questions
// get `answer`, and what a window would show is printed.
class NoDialogs : public DialogProvider {
 public:
  explicit NoDialogs(QMessageBox::StandardButton answer = QMessageBox::Cancel) : answer_(answer) {}
  QString GetOpenFileName(QWidget*, const FileDialogSettings&) override { return {}; }
  QString GetSaveFileName(QWidget*, const FileDialogSettings&, QString*) override { return {}; }
  QMessageBox::StandardButton Ask(QWidget*, const QString& message, DialogKind, QMessageBox::StandardButtons,
                                  const QStringList&) override {
    std::fprintf(stderr, "notice: %s\n", qPrintable(message));
    return answer_;
  }
  void Error(QWidget*, const QString& message) override { std::fprintf(stderr, "%s\n", qPrintable(message)); }
  std::unique_ptr<QPrinter> DefaultPrinter() override { return nullptr; }
  QString GetExistingFolder(QWidget*, const QString&) override { return {}; }
  void OpenInBrowser(const QUrl&) override {}

 private:
  QMessageBox::StandardButton answer_;
};

}  // namespace telvaro
