// The File menu's Check a class: the window's side of the class report. The
// programs run in processes of their own, driven by the window's event loop,
// while a progress dialog shows how far the report is and can end it.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "report/class_report.h"
#include "shell/common/dialogs.h"
#include "shell/main_window/main_window.h"

namespace telvaro {

namespace {

const QString kModelFilter = QStringLiteral("Telvaro file (*.tlv)");

// A new folder for each report in the user's data folder: a report never
// replaces an earlier one, and nothing is written into the class's folder,
// often a share the teacher may only read.
QString NewReportFolder() {
  const QString base =
      QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Reports/");
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
  QString folder = base + stamp;
  for (int n = 2; QFileInfo::exists(folder); ++n) folder = base + stamp + u'-' + QString::number(n);
  return folder;
}

}  // namespace

// The check changes neither the program nor the drawing, so it asks no save
// question, and a run under way goes on beside it.
void MainWindow::checkClass() {
  if (classReport_) return;
  const QString folder = dialogs_.GetExistingFolder(this, ClassFolderTitle().In(language_));
  if (folder.isEmpty()) return;
  QString model;
  const QMessageBox::StandardButton compare =
      dialogs_.Ask(this, ModelQuestion().In(language_), DialogKind::Confirmation, QMessageBox::Yes | QMessageBox::No,
                   {YesCaption().In(language_), NoCaption().In(language_)});
  if (compare == QMessageBox::Yes) {
    model = dialogs_.GetOpenFileName(this, {kModelFilter, QStringLiteral("tlv"), QString(), {}});
    if (model.isEmpty()) return;
  }

  ClassReportSettings settings;
  settings.folder = folder;
  settings.outFolder = NewReportFolder();
  settings.model = model;
  settings.language = language_;
  settings.runner = classRunner_.isEmpty()
                        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-run"))
                        : classRunner_;
  classReport_ = std::make_unique<ClassReport>(settings);
  connect(classReport_.get(), &ClassReport::Finished, this, &MainWindow::ClassChecked);
  if (!classReport_->Start()) {
    ClassChecked(false);
    return;
  }

  const int total = classReport_->Total();
  auto* cancel = new QPushButton(CancelCaption().In(language_));
  cancel->setAccessibleName(CancelCaption().In(language_));
  classProgress_ = new QProgressDialog(this);
  classProgress_->setObjectName(QStringLiteral("classProgress"));
  classProgress_->setCancelButton(cancel);
  classProgress_->setLabelText(ClassProgress().In(language_).arg(0).arg(total));
  classProgress_->setAccessibleName(ClassProgress().In(language_).arg(0).arg(total));
  classProgress_->setRange(0, total);
  classProgress_->setAutoReset(false);
  classProgress_->setAutoClose(false);
  classProgress_->setMinimumDuration(0);
  classProgress_->setWindowModality(Qt::WindowModal);
  connect(classProgress_, &QProgressDialog::canceled, classReport_.get(), &ClassReport::Cancel);
  connect(classReport_.get(), &ClassReport::Progress, classProgress_, [this](int done, int all) {
    const QString text = ClassProgress().In(language_).arg(done).arg(all);
    classProgress_->setLabelText(text);
    classProgress_->setAccessibleName(text);
    classProgress_->setValue(done);
  });
  classProgress_->show();
}

void MainWindow::ClassChecked(bool ok) {
  // The report is in its own signal: it goes once that returns.
  ClassReport* report = classReport_.release();
  report->deleteLater();
  if (classProgress_) {
    classProgress_->disconnect(report);
    classProgress_->close();
    classProgress_->deleteLater();
    classProgress_ = nullptr;
  }
  if (ok) {
    dialogs_.OpenInBrowser(QUrl::fromLocalFile(report->PagePath()));
    return;
  }
  switch (report->FailureKind()) {
    case ClassReport::Error::None:
    case ClassReport::Error::Cancelled:
      return;
    case ClassReport::Error::CannotListFolder:
      dialogs_.Error(this, CannotReadFolderError().In(language_).arg(report->FailedPath(), report->FailureReason()));
      return;
    case ClassReport::Error::CannotWrite:
      dialogs_.Error(this, CannotWriteFileError().In(language_).arg(report->FailedPath(), report->FailureReason()));
      return;
    case ClassReport::Error::CannotRun:
      dialogs_.Error(this, CannotRunError().In(language_).arg(report->FailedPath(), report->FailureReason()));
      return;
  }
}

}  // namespace telvaro
