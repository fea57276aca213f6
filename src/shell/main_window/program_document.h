#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include "interpreter/language.h"

class QPlainTextEdit;
class QWidget;

namespace telvaro {

class DialogProvider;
class RecoveryClaim;
class RecoveryWriter;

// The largest program file the window opens. The code section keeps a text
// block of some hundred bytes for every line, so a file of empty lines costs
// hundreds of times its size: at this size the worst file still opens in a
// few seconds and some hundred megabytes. A pupil's programs are a few
// kilobytes; telvaro-run runs files up to the largest any reader accepts.
inline constexpr qint64 kMaxWindowProgramBytes = 256 * 1024;

// How the save question, or a save without it, ended.
enum class SaveOutcome {
  Saved,      // written, or nothing unsaved
  Declined,   // the pupil answered No: the caller may drop the unsaved text
  Cancelled,  // Yes, then the save dialog was cancelled
  Dismissed,  // Escape or the close box: the command goes no further
  Failed,     // the file could not be written (already reported)
};

// The program in the code section as a file: its name, whether it is saved,
// opening and saving it with their questions, and the recovery copy of
// unsaved work. The window's dialogs belong to `window`.
class ProgramDocument : public QObject {
  Q_OBJECT

 public:
  ProgramDocument(QPlainTextEdit& codeEdit, DialogProvider& dialogs, QWidget& window);
  ~ProgramDocument() override;

  // The window's title while the program at `path` (empty: none) is open.
  static QString TitleFor(const QString& path);

  const QString& FileName() const { return fileName_; }
  bool Saved() const { return saved_; }
  // The code section's text, line breaks as "\n", exactly as typed.
  QString Text() const;

  // The language of the questions and error messages.
  void SetLanguage(Language language) { language_ = language; }

  // Offers to save unsaved changes (`ask`), or saves them at once. Changes
  // nothing but the file and the saved state: a declined save leaves the
  // text to the caller.
  SaveOutcome SaveChanges(bool ask);
  // The save question of a command that replaces the code (New, Open, Check
  // a class): true when the command goes on, the work saved or, declined,
  // dropped at once; false when it goes no further, with nothing changed
  // (Escape, the close box, the save dialog cancelled, the file unwritable).
  bool ReadyToReplaceCode();
  // Empties the code section and forgets the unsaved text with its recovery
  // copy: the pupil declined to save it.
  void DropUnsavedWork();
  void New();
  // Asks which file to open.
  void Open();
  // Opens a program file named on the command line, with the save question
  // as for Open; a relative path counts from the working folder.
  void OpenFile(const QString& path);
  void Save();
  void SaveAs();
  // The exit's save question closes the program: a later Save asks for a
  // name, although the title still shows the old one.
  void ForgetFileName() { fileName_.clear(); }

  // At start-up: offers the unsaved work that ended Telvaros left behind,
  // the newest first, until the pupil restores one. No deletes a copy;
  // Escape and the close box keep it for the next start.
  void OfferRecoveryCopy();
  void DiscardRecoveryCopy();
  // Writes the copy of unsaved work at once and waits until it is on disk:
  // the process is about to end.
  void KeepUnsavedWork();
  // Where this window keeps its recovery copy.
  const QString& RecoveryCopyPath() const;

 signals:
  void TitleChanged(const QString& title);
  // The code section was emptied: the old program's messages and drawing go
  // with it.
  void Emptied();
  // A program file was read and is about to replace the code: the drawing
  // starts afresh.
  void Loading();

 private:
  void Changed();
  void SetTitle(const QString& path);
  void EmptyCode();
  QString AskSavePath();
  bool Write(const QString& path);
  void Load(const QString& path);
  void WriteRecoveryCopy();

  QPlainTextEdit& codeEdit_;
  DialogProvider& dialogs_;
  QWidget& window_;
  Language language_ = Language::Azerbaijani;
  QString fileName_;
  bool saved_ = true;
  // Set while the document itself empties the code section: no edit.
  bool emptying_ = false;
  QString lastSaveName_ = QStringLiteral("Telvaro1");
  // Released only after the writer has carried out its last request.
  std::unique_ptr<RecoveryClaim> claim_;
  std::unique_ptr<RecoveryWriter> recovery_;
  // Runs from the first unsaved change until the recovery copy is written.
  QTimer recoveryTimer_;
};

}  // namespace telvaro
