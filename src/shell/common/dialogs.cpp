/*
 * Builds and runs the modal dialogs and reduces each to a plain answer: a path, a button or a
 * printer. File and folder dialogs are set up by the provider, then run by one shared helper that
 * gives the focus back and turns a cancel into an empty string. Message boxes are built separately
 * from being shown, so the box can be had without running it. A subclass of the framework's box
 * remembers a dismissal, which the box's own result can't tell from a click on the escape button.
 */
#include "shell/common/dialogs.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace telvaro {

namespace {

// Buttons in the order the dialog lists them; captions are handed out in
// this order as well.
constexpr QMessageBox::StandardButton kButtonOrder[] = {
    QMessageBox::Yes,   QMessageBox::No,    QMessageBox::Ok,     QMessageBox::Cancel,
    QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::Help,
};

QMessageBox::Icon IconOf(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning:
      return QMessageBox::Warning;
    case DialogKind::Error:
      return QMessageBox::Critical;
    case DialogKind::Information:
      return QMessageBox::Information;
    case DialogKind::Confirmation:
      return QMessageBox::Question;
    case DialogKind::Custom:
      break;
  }
  return QMessageBox::NoIcon;
}

// Knows whether Escape or the close box ended it: QMessageBox answers both
// with its escape button, just as a click on that button.
class MessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool Dismissed() const { return dismissed_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Only notes the key; the base class still decides what it does to the box.
    if (event->matches(QKeySequence::Cancel)) dismissed_ = true;
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    dismissed_ = true;
    QMessageBox::closeEvent(event);
  }

 private:
  bool dismissed_ = false;
};

// The order of the candidates decides, not that of the buttons; NoButton means that none of them
// is present.
QMessageBox::StandardButton FirstOf(QMessageBox::StandardButtons buttons,
                                    std::initializer_list<QMessageBox::StandardButton> candidates) {
  for (QMessageBox::StandardButton b : candidates)
    if (buttons.testFlag(b)) return b;
  return QMessageBox::NoButton;
}

// "png" of "PNG picture (*.png)"; empty for a filter of several patterns
// or none.
QString SuffixOfFilter(const QString& filter) {
  // Anchored at the end and built once. In "Pictures (*.png *.jpg)" a space follows png where the
  // closing parenthesis should be, so nothing matches and the capture is empty.
  static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
  return pattern.match(filter).captured(1);
}

QFileDialog& Configure(QFileDialog& dialog, const FileDialogSettings& settings) {
  // The main filter goes first, ahead of the further ones, because the dialog opens with the first
  // of the list.
  dialog.setNameFilters(QStringList{settings.filter} + settings.moreFilters);
  dialog.setDefaultSuffix(settings.defaultSuffix);
  if (!settings.moreFilters.isEmpty()) {
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
      // After a switch to "PNG picture (*.png)" a typed "house" becomes house.png. A filter that
      // yields no single extension leaves the former suffix in force.
      if (const QString suffix = SuffixOfFilter(filter); !suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    });
  }
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
  if (!settings.initialName.isEmpty()) dialog.selectFile(settings.initialName);
  return dialog;
}

// Without a window manager nothing gives the keyboard back to the window
// under a closed dialog, and its shortcuts would stay dead.
void GiveFocusBack(QWidget* parent) {
  if (parent) parent->window()->activateWindow();
}

// Runs the dialog and hands the focus back whether the user accepted or not. The dialog stays with
// the caller, who can still query it afterwards.
QString Chosen(QWidget* parent, QFileDialog& dialog) {
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  GiveFocusBack(parent);
  return accepted ? dialog.selectedFiles().constFirst() : QString();
}

}  // namespace

std::unique_ptr<QMessageBox> BuildMessageDialog(QWidget* parent, const QString& message, DialogKind kind,
                                                QMessageBox::StandardButtons buttons, const QStringList& captions) {
  // Created without buttons, so that the loop below alone decides their order and captions.
  auto box = std::make_unique<MessageBox>(IconOf(kind), QString(), message, QMessageBox::NoButton, parent);
  qsizetype caption = 0;
  for (QMessageBox::StandardButton b : kButtonOrder) {
    if (!buttons.testFlag(b)) continue;
    QPushButton* button = box->addButton(b);
    // The index moves only for buttons that are present: with Yes, No and Cancel and two captions,
    // Yes takes the first, No the second, and Cancel keeps its standard text.
    if (caption < captions.size()) button->setText(captions[caption++]);
  }
  // Yes with No gives Yes as default and No for Escape; a lone OK serves as both. Abort with
  // Ignore matches neither list, so both choices are left to QMessageBox.
  const auto defaultButton = FirstOf(buttons, {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Retry});
  const auto escapeButton = FirstOf(buttons, {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok});
  if (defaultButton != QMessageBox::NoButton) box->setDefaultButton(defaultButton);
  if (escapeButton != QMessageBox::NoButton) box->setEscapeButton(escapeButton);
  // A blank rather than an empty title: for an empty one the platform layer
  // shows the application's name.
  box->setWindowTitle(QStringLiteral(" "));
  return box;
}

QMessageBox::StandardButton ShowMessageDialog(QWidget* parent, const QString& message, DialogKind kind,
                                              QMessageBox::StandardButtons buttons, const QStringList& captions,
                                              Dismissal dismissal) {
  const auto box = BuildMessageDialog(parent, message, kind, buttons, captions);
  box->exec();
  GiveFocusBack(parent);
  // The cast relies on BuildMessageDialog creating a MessageBox; if it ever returns another type,
  // this must change with it.
  if (dismissal == Dismissal::NoButton && static_cast<const MessageBox&>(*box).Dismissed())
    return QMessageBox::NoButton;
  return box->standardButton(box->clickedButton());
}

QString WidgetDialogProvider::GetOpenFileName(QWidget* parent, const FileDialogSettings& settings) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Chosen(parent, Configure(dialog, settings));
}

QString WidgetDialogProvider::GetSaveFileName(QWidget* parent, const FileDialogSettings& settings,
                                              QString* chosenFilter) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QString path = Chosen(parent, Configure(dialog, settings));
  // Read while the dialog still exists. It is written after a cancel as well, so the caller should
  // look at the path first.
  if (chosenFilter) *chosenFilter = dialog.selectedNameFilter();
  return path;
}

QMessageBox::StandardButton WidgetDialogProvider::Ask(QWidget* parent, const QString& message, DialogKind kind,
                                                      QMessageBox::StandardButtons buttons,
                                                      const QStringList& captions) {
  // Escape on a Yes/No question thus gives NoButton here, where ShowMessageDialog's default would
  // give No.
  return ShowMessageDialog(parent, message, kind, buttons, captions, Dismissal::NoButton);
}

void WidgetDialogProvider::Error(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, QStringLiteral("Telvaro"), message);
  GiveFocusBack(parent);
}

std::unique_ptr<QPrinter> WidgetDialogProvider::DefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  // Built anew for the caller, who owns it, from the printer that is the default at the time of
  // the call.
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

QString WidgetDialogProvider::GetExistingFolder(QWidget* parent, const QString& title) {
  QFileDialog dialog(parent, title);
  // Configure is left out, since filters, suffixes and an offered name have no meaning for a
  // folder.
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setSizeGripEnabled(true);
  return Chosen(parent, dialog);
}

void WidgetDialogProvider::OpenInBrowser(const QUrl& page) { QDesktopServices::openUrl(page); }

}  // namespace telvaro
