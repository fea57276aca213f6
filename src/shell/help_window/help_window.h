#pragma once

#include <QDialog>
#include <QString>
#include <QTextBlock>

#include "interpreter/keywords.h"
#include "interpreter/language.h"

class QKeyEvent;
class QLineEdit;
class QTextCursor;
class QTextDocument;
class QTextEdit;

namespace telvaro {

class DialogProvider;

// The help window: the command reference of the user-interface language in a
// read-only rich-text view. Every showing reads the help file again, so a
// file replaced while the program runs shows at the next opening. Escape
// closes it wherever the focus is; Ctrl+F opens a find box over the text.
class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr QSize kClientSize{705, 388};
  static constexpr QRect kViewGeometry{8, 8, 689, 371};

  // Errors go through `dialogs`, like every other file error of the
  // application.
  explicit HelpWindow(DialogProvider& dialogs, QWidget* parent = nullptr);

  // The folder of hlp0.dll ... hlp2.dll; ShippedFolder("Data") unless set.
  void SetDataFolder(const QString& folder) { dataFolder_ = folder; }
  QString HelpFilePath(Language language) const;

  // Reads the help file of `language` and shows the window modally, at the
  // section of `command` when the file has one. A file that cannot be read
  // is reported first; the window then shows what it showed before.
  void ShowHelp(Language language, Command command = Command::kNotACommand);

  // Replaces the text with the help file of `language`. A file that cannot
  // be read is reported and leaves the text as it was; returns false then.
  bool LoadHelpFile(Language language);

  QTextEdit* helpView() const { return helpView_; }
  QLineEdit* findBox() const { return findBox_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Escape and Ctrl+F, seen before the focused control gets them.
  bool HandleWindowKey(QKeyEvent* event);
  void ApplyLanguage(Language language);
  void CentreOnScreen();
  void ScrollToSection();
  void openFindBox();
  void closeFindBox();
  // Finds the find box's text from `from` onwards, wrapping around at the end.
  void FindFrom(int from);
  void findTyped();
  void findNext();

  DialogProvider& dialogs_;
  QString dataFolder_;
  QTextEdit* helpView_ = nullptr;
  QLineEdit* findBox_ = nullptr;
  // The document on show; the view does not own documents it is given.
  QTextDocument* document_ = nullptr;
  // Where the coming showing starts, once the view has its size; -1: at the top.
  int sectionPosition_ = -1;
};

// What the help shows where a paragraph, a table or the whole file was too
// long to show and is cut.
const Translated& HelpCutNote();

// The word that the cursor is in or touches: letters, digits and
// underscores on either side of its position. Empty between blanks.
QString WordAtCursor(const QTextCursor& cursor);

// The paragraph that heads the section of `command`: the first bold
// paragraph outside tables that begins with one of the command's spellings
// as a whole word, trying `language`'s spelling first; failing a bold one,
// the first such paragraph of any kind. Invalid when there is none.
QTextBlock FindCommandSection(const QTextDocument& document, Command command, Language language);

}  // namespace telvaro
