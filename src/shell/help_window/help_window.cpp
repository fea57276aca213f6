#include "shell/help_window/help_window.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

#include <optional>
#include <vector>

#include "files/app_paths.h"
#include "files/checked_file.h"
#include "help/rtf_reader.h"
#include "shell/common/captions.h"
#include "shell/common/dialogs.h"

namespace telvaro {

namespace {

const QString kTitle = QStringLiteral("Telvaro");

constexpr Translated kFindCaption{{"Mətndə axtar", "Поиск в тексте", "Find in the text"}};
constexpr Translated kCutNote{{" […qalanı göstərmək üçün çox uzundur]", " […остальное слишком длинно, чтобы показать]",
                               " […the rest is too long to show]"}};

constexpr int kFindBoxWidth = 220;
constexpr int kFindBoxMargin = 4;
// The find box turns this colour while its text is nowhere in the help.
const QColor kNotFoundColour(255, 214, 214);

// The view is named like the menu item that opens it, so a screen reader
// announces what the user chose.
QString CommandSystemCaption(Language language) {
  for (const CaptionRow& row : MainWindowCaptions())
    if (row.controls[0] && qstrcmp(row.controls[0], "commandSystemAction") == 0) return row.text.In(language);
  return kTitle;
}

bool IsWordCharacter(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_'); }

// Whether `text`, after leading blanks, begins with `spelling` as a whole
// word, in any letter case.
bool BeginsWithWord(const QString& text, const QString& spelling, const QString& foldedSpelling) {
  qsizetype start = 0;
  while (start < text.size() && text.at(start).isSpace()) ++start;
  const qsizetype end = start + spelling.size();
  if (end > text.size()) return false;
  if (end < text.size() && IsWordCharacter(text.at(end))) return false;
  return FoldCase(QStringView(text).mid(start, spelling.size())) == foldedSpelling;
}

bool StartsBold(const QTextBlock& block) {
  const QTextBlock::iterator first = block.begin();
  return !first.atEnd() && first.fragment().charFormat().fontWeight() >= QFont::Bold;
}

}  // namespace

HelpWindow::HelpWindow(DialogProvider& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      dialogs_(dialogs),
      dataFolder_(ShippedFolder(QStringLiteral("Data"))) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(kTitle);
  QFont windowFont = font();
  windowFont.setPixelSize(11);
  setFont(windowFont);
  setFixedSize(kClientSize);

  helpView_ = new QTextEdit(this);
  helpView_->setObjectName(QStringLiteral("helpView"));
  helpView_->setGeometry(kViewGeometry);
  helpView_->setReadOnly(true);
  // A caret in the read-only text lets the keyboard select and copy, and
  // lets a screen reader follow the reading position.
  helpView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  helpView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  helpView_->installEventFilter(this);

  findBox_ = new QLineEdit(this);
  findBox_->setObjectName(QStringLiteral("helpFind"));
  findBox_->hide();
  findBox_->installEventFilter(this);
  connect(findBox_, &QLineEdit::textEdited, this, &HelpWindow::findTyped);
  connect(findBox_, &QLineEdit::returnPressed, this, &HelpWindow::findNext);

  ApplyLanguage(Language::Azerbaijani);
}

QString HelpWindow::HelpFilePath(Language language) const {
  return QDir(dataFolder_).filePath(QStringLiteral("hlp%1.dll").arg(LanguageIndex(language)));
}

void HelpWindow::ShowHelp(Language language, Command command) {
  ApplyLanguage(language);
  LoadHelpFile(language);
  sectionPosition_ = -1;
  if (command != Command::kNotACommand) {
    const QTextBlock section = FindCommandSection(*helpView_->document(), command, language);
    if (section.isValid()) sectionPosition_ = section.position();
  }
  closeFindBox();
  CentreOnScreen();
  exec();
}

bool HelpWindow::LoadHelpFile(Language language) {
  const QString path = HelpFilePath(language);
  QString error;
  const std::optional<QByteArray> bytes = ReadRegularFile(path, &error);
  if (!bytes) {
    dialogs_.Error(parentWidget(), CannotReadFileError().In(language).arg(QDir::toNativeSeparators(path), error));
    return false;
  }
  // The new text is read into a document of its own and shown whole: laying
  // it out while it is being filled would cost more than reading it.
  auto* document = new QTextDocument(this);
  document->setUndoRedoEnabled(false);
  document->setDefaultFont(helpView_->font());
  LoadHelpDocument(*bytes, *document, HelpCutNote().In(language));
  helpView_->setDocument(document);
  delete document_;
  document_ = document;
  helpView_->moveCursor(QTextCursor::Start);
  helpView_->verticalScrollBar()->setValue(0);
  return true;
}

void HelpWindow::ApplyLanguage(Language language) {
  helpView_->setAccessibleName(CommandSystemCaption(language));
  findBox_->setAccessibleName(kFindCaption.In(language));
  findBox_->setPlaceholderText(kFindCaption.In(language));
}

void HelpWindow::CentreOnScreen() {
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
  // The frame is known once the platform has a window for the dialog.
  create();
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void HelpWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without a window manager nothing else gives the dialog the keyboard.
  activateWindow();
  helpView_->setFocus();
  ScrollToSection();
}

void HelpWindow::ScrollToSection() {
  if (sectionPosition_ < 0) return;
  QTextCursor cursor(helpView_->document());
  cursor.setPosition(sectionPosition_);
  sectionPosition_ = -1;
  // Scrolling up to the caret puts its line at the top of the view, so the
  // section's heading leads the page.
  QScrollBar* bar = helpView_->verticalScrollBar();
  bar->setValue(bar->maximum());
  helpView_->setTextCursor(cursor);
  helpView_->ensureCursorVisible();
}

bool HelpWindow::HandleWindowKey(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (findBox_->isVisible())
      closeFindBox();
    else
      reject();
    return true;
  }
  if (event->matches(QKeySequence::Find)) {
    openFindBox();
    return true;
  }
  return false;
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleWindowKey(static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (!HandleWindowKey(event)) QDialog::keyPressEvent(event);
}

void HelpWindow::openFindBox() {
  // Over the top right corner of the text, clear of the scroll bar.
  const int scrollBarWidth = helpView_->verticalScrollBar()->sizeHint().width();
  const int height = findBox_->sizeHint().height();
  findBox_->setGeometry(kViewGeometry.right() - scrollBarWidth - kFindBoxMargin - kFindBoxWidth,
                        kViewGeometry.top() + kFindBoxMargin, kFindBoxWidth, height);
  findBox_->show();
  findBox_->raise();
  findBox_->setFocus();
  findBox_->selectAll();
}

void HelpWindow::closeFindBox() {
  if (!findBox_->isVisible()) return;
  findBox_->hide();
  helpView_->setFocus();
}

void HelpWindow::FindFrom(int from) {
  const QString text = findBox_->text();
  if (text.isEmpty()) {
    findBox_->setPalette(QPalette());
    return;
  }
  const QTextDocument* document = helpView_->document();
  QTextCursor found = document->find(text, from);
  if (found.isNull()) found = document->find(text, 0);
  if (found.isNull()) {
    QPalette notFound = findBox_->palette();
    notFound.setColor(QPalette::Base, kNotFoundColour);
    findBox_->setPalette(notFound);
    return;
  }
  findBox_->setPalette(QPalette());
  helpView_->setTextCursor(found);
  helpView_->ensureCursorVisible();
}

// While the word is being typed the match grows where it stands.
void HelpWindow::findTyped() { FindFrom(helpView_->textCursor().selectionStart()); }

void HelpWindow::findNext() { FindFrom(helpView_->textCursor().selectionEnd()); }

const Translated& HelpCutNote() { return kCutNote; }

QString WordAtCursor(const QTextCursor& cursor) {
  const QString text = cursor.block().text();
  qsizetype begin = cursor.positionInBlock();
  qsizetype end = begin;
  while (begin > 0 && IsWordCharacter(text.at(begin - 1))) --begin;
  while (end < text.size() && IsWordCharacter(text.at(end))) ++end;
  return text.mid(begin, end - begin);
}

QTextBlock FindCommandSection(const QTextDocument& document, Command command, Language language) {
  if (command == Command::kNotACommand) return {};
  std::vector<QString> spellings{CommandSpelling(command, language)};
  for (Language other : kLanguages)
    if (other != language) spellings.push_back(CommandSpelling(command, other));
  QTextBlock anyKind;
  for (const QString& spelling : spellings) {
    const QString folded = FoldCase(spelling);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      if (!BeginsWithWord(block.text(), spelling, folded) || QTextCursor(block).currentTable()) continue;
      if (StartsBold(block)) return block;
      if (!anyKind.isValid()) anyKind = block;
    }
  }
  return anyKind;
}

}  // namespace telvaro
