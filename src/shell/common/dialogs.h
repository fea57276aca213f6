#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class QUrl;
class QWidget;

namespace telvaro {

enum class DialogKind { Warning, Error, Information, Confirmation, Custom };

// A file dialog's settings: the filter chosen when it opens, the extension
// added to a name typed without one, the name offered when it opens, and
// further filters to choose from. Choosing a filter makes its extension the
// one added.
struct FileDialogSettings {
  QString filter;         // "Telvaro file (*.tlv)"
  QString defaultSuffix;  // "tlv"
  QString initialName;    // empty for none
  QStringList moreFilters;
};

// The modal message box of the windows: `buttons` in the framework's order,
// the captions given to them in that order (extra captions are ignored,
// buttons beyond the list keep their standard captions), an empty title, OK
// (else Yes, else Retry) as the default and Cancel (else No, else OK) as the
// escape button.
std::unique_ptr<QMessageBox> BuildMessageDialog(QWidget* parent, const QString& message, DialogKind kind,
                                                QMessageBox::StandardButtons buttons, const QStringList& captions);
// What Escape and the close box answer: the escape button, or none, for a
// question whose caller must tell "leave it" from its second answer.
enum class Dismissal { EscapeButton, NoButton };

// Shows that box and returns the button that closed it; Escape and the close
// box count as `dismissal` says.
QMessageBox::StandardButton ShowMessageDialog(QWidget* parent, const QString& message, DialogKind kind,
                                              QMessageBox::StandardButtons buttons, const QStringList& captions,
                                              Dismissal dismissal = Dismissal::EscapeButton);

// Everything the main window asks the user or the desktop: file dialogs,
// message boxes, error boxes and the default printer. Tests answer it.
class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // The chosen path, or an empty string when the user cancels.
  virtual QString GetOpenFileName(QWidget* parent, const FileDialogSettings& settings) = 0;
  // Asks before replacing an existing file; empty when cancelled. The filter
  // in force when the user accepted goes to `chosenFilter` when given.
  virtual QString GetSaveFileName(QWidget* parent, const FileDialogSettings& settings,
                                  QString* chosenFilter = nullptr) = 0;
  // The button that answered, or QMessageBox::NoButton when Escape or the
  // close box put the question away unanswered.
  virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& message, DialogKind kind,
                                          QMessageBox::StandardButtons buttons, const QStringList& captions) = 0;
  virtual void Error(QWidget* parent, const QString& message) = 0;
  // The system's default printer, or null when none is installed.
  virtual std::unique_ptr<QPrinter> DefaultPrinter() = 0;
  // A folder the user chooses, titled `title`; empty when cancelled.
  virtual QString GetExistingFolder(QWidget* parent, const QString& title) = 0;
  // Opens a page in the desktop's browser.
  virtual void OpenInBrowser(const QUrl& page) = 0;
};

// The real dialogs of the desktop.
class WidgetDialogProvider : public DialogProvider {
 public:
  QString GetOpenFileName(QWidget* parent, const FileDialogSettings& settings) override;
  QString GetSaveFileName(QWidget* parent, const FileDialogSettings& settings,
                          QString* chosenFilter = nullptr) override;
  QMessageBox::StandardButton Ask(QWidget* parent, const QString& message, DialogKind kind,
                                  QMessageBox::StandardButtons buttons, const QStringList& captions) override;
  void Error(QWidget* parent, const QString& message) override;
  std::unique_ptr<QPrinter> DefaultPrinter() override;
  QString GetExistingFolder(QWidget* parent, const QString& title) override;
  void OpenInBrowser(const QUrl& page) override;
};

}  // namespace telvaro
