#include "shell/main_window/program_document.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

#include "interpreter/program_file.h"
#include "interpreter/text_positions.h"
#include "shell/common/captions.h"
#include "shell/common/dialogs.h"
#include "shell/main_window/recovery.h"

namespace telvaro {

namespace {

const QString kTitle = QStringLiteral("Telvaro");
const QString kProgramFilter = QStringLiteral("Telvaro file (*.tlv)");

// The most typing a crash or a killed process can lose.
constexpr std::chrono::milliseconds kRecoveryDelay{2000};

}  // namespace

ProgramDocument::ProgramDocument(QPlainTextEdit& codeEdit, DialogProvider& dialogs, QWidget& window)
    : codeEdit_(codeEdit),
      dialogs_(dialogs),
      window_(window),
      claim_(std::make_unique<RecoveryClaim>()),
      recovery_(std::make_unique<RecoveryWriter>(claim_->Path())) {
  recoveryTimer_.setSingleShot(true);
  recoveryTimer_.setInterval(kRecoveryDelay);
  connect(&recoveryTimer_, &QTimer::timeout, this, &ProgramDocument::WriteRecoveryCopy);
  connect(&codeEdit_, &QPlainTextEdit::textChanged, this, &ProgramDocument::Changed);
}

ProgramDocument::~ProgramDocument() = default;

QString ProgramDocument::TitleFor(const QString& path) {
  return path.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + path;
}

QString ProgramDocument::Text() const { return CodeSectionText(codeEdit_.document()->toRawText()); }

void ProgramDocument::Changed() {
  if (emptying_) return;
  saved_ = false;
  // Not restarted by every key: a pupil who types on and on still has a
  // copy at most this old.
  if (!recoveryTimer_.isActive()) recoveryTimer_.start();
}

void ProgramDocument::WriteRecoveryCopy() {
  // The text is taken here; encoding and writing it happen on the writer's
  // thread.
  if (!saved_) recovery_->Write({fileName_, Text()});
}

void ProgramDocument::DiscardRecoveryCopy() {
  recoveryTimer_.stop();
  recovery_->Remove();
}

const QString& ProgramDocument::RecoveryCopyPath() const { return recovery_->Path(); }

void ProgramDocument::KeepUnsavedWork() {
  recoveryTimer_.stop();
  WriteRecoveryCopy();
  recovery_->Flush();
}

void ProgramDocument::OfferRecoveryCopy() {
  for (const LeftCopy& left : TakeLeftCopies(recovery_->Path())) {
    const std::optional<RecoveredProgram> copy = ReadRecoveryCopy(left.path);
    if (!copy) {
      QFile::remove(left.path);
      continue;
    }
    const QMessageBox::StandardButton answer =
        dialogs_.Ask(&window_, RestoreQuestion().In(language_), DialogKind::Confirmation,
                     QMessageBox::Ok | QMessageBox::Cancel, {YesCaption().In(language_), NoCaption().In(language_)});
    if (answer == QMessageBox::NoButton) continue;
    if (answer != QMessageBox::Ok) {
      QFile::remove(left.path);
      continue;
    }
    // Restored, the text is unsaved work of this Telvaro: its own copy holds
    // it before the old one goes, and stays until it is saved.
    fileName_ = copy->programPath;
    SetTitle(fileName_);
    codeEdit_.setPlainText(copy->text);
    KeepUnsavedWork();
    QFile::remove(left.path);
    return;
  }
}

void ProgramDocument::SetTitle(const QString& path) { emit TitleChanged(TitleFor(path)); }

void ProgramDocument::EmptyCode() {
  {
    // Emptying is no edit of the program; the code section itself (its
    // line numbers) still hears of it.
    const QScopedValueRollback emptying(emptying_, true);
    codeEdit_.clear();
  }
  emit Emptied();
}

QString ProgramDocument::AskSavePath() {
  const QString path = dialogs_.GetSaveFileName(&window_, {kProgramFilter, QStringLiteral("tlv"), lastSaveName_});
  if (!path.isEmpty()) lastSaveName_ = path;
  return path;
}

bool ProgramDocument::Write(const QString& path) {
  QString error;
  if (!WriteProgramFile(path, Text(), &error)) {
    dialogs_.Error(&window_, CannotWriteFileError().In(language_).arg(path, error));
    return false;
  }
  fileName_ = path;
  saved_ = true;
  DiscardRecoveryCopy();
  SetTitle(path);
  return true;
}

SaveOutcome ProgramDocument::SaveChanges(bool ask) {
  if (saved_) return SaveOutcome::Saved;
  if (ask) {
    switch (dialogs_.Ask(&window_, SaveQuestion().In(language_), DialogKind::Confirmation,
                         QMessageBox::Ok | QMessageBox::Cancel,
                         {YesCaption().In(language_), NoCaption().In(language_)})) {
      case QMessageBox::Ok:
        break;
      case QMessageBox::NoButton:
        return SaveOutcome::Dismissed;
      default:
        return SaveOutcome::Declined;
    }
  }
  const QString path = fileName_.isEmpty() ? AskSavePath() : fileName_;
  if (path.isEmpty()) return SaveOutcome::Cancelled;
  return Write(path) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

void ProgramDocument::DropUnsavedWork() {
  // The empty program left behind holds nothing to lose. The emptied window
  // is painted by the event loop of whatever asks next (the open dialog), or
  // once the command returns.
  EmptyCode();
  saved_ = true;
  DiscardRecoveryCopy();
}

bool ProgramDocument::ReadyToReplaceCode() {
  switch (SaveChanges(true)) {
    case SaveOutcome::Saved:
      return true;
    case SaveOutcome::Declined:
      DropUnsavedWork();
      return true;
    case SaveOutcome::Cancelled:
    case SaveOutcome::Dismissed:
    case SaveOutcome::Failed:
      break;
  }
  return false;
}

void ProgramDocument::New() {
  if (!ReadyToReplaceCode()) return;
  fileName_.clear();
  EmptyCode();
  SetTitle(QString());
  DiscardRecoveryCopy();
}

void ProgramDocument::Open() {
  if (!ReadyToReplaceCode()) return;
  const QString path = dialogs_.GetOpenFileName(&window_, {kProgramFilter, QStringLiteral("tlv"), QString()});
  if (!path.isEmpty()) Load(path);
}

void ProgramDocument::OpenFile(const QString& path) {
  if (!ReadyToReplaceCode()) return;
  Load(QFileInfo(path).absoluteFilePath());
}

void ProgramDocument::Load(const QString& path) {
  // Refused before reading, as is a file that cannot be read: the canvas,
  // the program and its name stay as they were.
  if (QFileInfo(path).size() > kMaxWindowProgramBytes) {
    dialogs_.Error(&window_, ProgramTooLargeError().In(language_).arg(path, QString::number(kMaxWindowProgramBytes / 1024)));
    return;
  }
  QString text;
  QString error;
  // Read before anything changes, so a file that cannot be read leaves the
  // canvas, the program and its name as they were.
  if (!ReadProgramFile(path, &text, &error, kMaxWindowProgramBytes)) {
    dialogs_.Error(&window_, CannotReadFileError().In(language_).arg(path, error));
    return;
  }
  emit Loading();
  fileName_ = path;
  codeEdit_.setPlainText(text);
  SetTitle(path);
  saved_ = true;
  DiscardRecoveryCopy();
}

void ProgramDocument::Save() { SaveChanges(false); }

void ProgramDocument::SaveAs() {
  const QString path = AskSavePath();
  if (!path.isEmpty()) Write(path);
}

}  // namespace telvaro
