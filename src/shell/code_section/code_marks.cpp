/*
 * Paints the state of a run over the code as extra selections and ties each message to the
 * statement that caused it. BeginRun clears the last run and indexes the new text; during the run,
 * reports queue up until Reported attaches them to a mark, and ShowCurrent moves the highlight.
 * Once the code is edited, the marks are hidden and new positions are refused until the next
 * BeginRun. Refresh rebuilds the whole picture from the stored state, so whatever changes what
 * should show calls it afterwards.
 */
#include "shell/code_section/code_marks.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

#include "interpreter/text_positions.h"
#include "shell/code_section/message_help.h"

namespace telvaro {
namespace {

// The statement being run: yellow, as a highlighter pen marks a line. The
// marks: a pale red line with its words in a stronger red, underlined, so
// that they differ from the statement being run also without colour vision.
const QColor kCurrentBackground(0xFF, 0xE8, 0x4D);
const QColor kMarkLine(0xFF, 0xE4, 0xE4);
const QColor kMarkWords(0xFF, 0xB8, 0xB8);
const QColor kMarkUnderline(0xD0, 0x10, 0x10);

// The width of a hover text, in pixels: a few words to a line.
constexpr int kHelpWidth = 320;

}  // namespace

CodeMarks::CodeMarks(QPlainTextEdit& code, QPlainTextEdit& messages, QObject* parent)
    : QObject(parent),
      code_(code),
      messages_(messages),
      codeViewport_(code.viewport()),
      messagesViewport_(messages.viewport()) {
  // The connection is to the document the editor has at this moment, so the editor must have its
  // final document before this object is made.
  connect(code_.document(), &QTextDocument::contentsChange, this, &CodeMarks::CodeEdited);
  // Mouse and tooltip events of a scroll area arrive at its viewport, so a filter on the editor
  // itself would miss them.
  codeViewport_->installEventFilter(this);
  messagesViewport_->installEventFilter(this);
}

void CodeMarks::BeginRun(const QString& codeText) {
  lines_ = LineIndex::OfText(codeText);
  // Worked out before the state is cleared: it tells whether anything is painted now. Marks that
  // an edit has already hidden do not count, so they cost no repaint.
  const bool marksShown = !current_.empty() || (!edited_ && !marks_.empty());
  edited_ = false;
  marks_.clear();
  markOfStatement_.clear();
  markOfMessage_.clear();
  unassigned_.clear();
  current_.clear();
  if (marksShown) Refresh();
}

void CodeMarks::EndRun() {
  if (current_.empty()) return;
  current_.clear();
  Refresh();
}

// Turns a range of the program as read into selections in the document, by way of line and column.
// A line that starts at position 20 with columns 0 to 10 gives the selection [20, 30). The result
// is empty when no part of the range lies in the code section's text.
std::vector<QTextCursor> CodeMarks::Cursors(const ProgramText& program, TextRange read) const {
  std::vector<QTextCursor> cursors;
  // The character count includes the final paragraph separator: "abc" counts 4, and 3 is the last
  // position a cursor can take. A position beyond it would be refused and leave the cursor where
  // it was.
  const int last = code_.document()->characterCount() - 1;
  for (const SourceRange& range : program.SourceRanges(read)) {
    if (range.line < 0 || range.line >= lines_.LineCount()) continue;
    const int start = int(lines_.LineStart(range.line));
    QTextCursor cursor(code_.document());
    cursor.setPosition(std::min(start + range.columnBegin, last));
    cursor.setPosition(std::min(start + range.columnEnd, last), QTextCursor::KeepAnchor);
    cursors.push_back(cursor);
  }
  return cursors;
}

void CodeMarks::Reported(const ProgramText& program, TextRange read) {
  int index = -1;
  if (!edited_) {
    // In a repeat the same statement has the same key, so it finds its earlier mark instead of
    // adding another.
    const auto known = markOfStatement_.constFind(PositionKey(read));
    if (known != markOfStatement_.constEnd()) {
      index = *known;
    } else if (std::vector<QTextCursor> words = Cursors(program, read); !words.empty()) {
      index = int(marks_.size());
      // A mark is stored with at least one cursor, and the calls of words.front() here and in
      // GoToMessage rely on that.
      marks_.push_back({std::move(words), {}});
      markOfStatement_.insert(PositionKey(read), index);
      // The caret goes to the first statement that went wrong.
      if (index == 0) {
        QTextCursor caret = marks_.front().words.front();
        // Setting the position without keeping the anchor drops the selection, so the caret stands
        // before the words instead of selecting them.
        caret.setPosition(caret.selectionStart());
        code_.setTextCursor(caret);
        code_.ensureCursorVisible();
      }
      Refresh();
    }
  }
  for (const Report& report : unassigned_) {
    // An entry is added even when the index is -1, because the place in this list is the line
    // number in the message section. Leaving one out would send later clicks to the wrong
    // statement.
    markOfMessage_.push_back(index);
    if (index < 0) continue;
    // A statement in a repeat reports the same message pass after pass.
    std::vector<Report>& messages = marks_[std::size_t(index)].messages;
    if (std::find(messages.begin(), messages.end(), report) == messages.end()) messages.push_back(report);
  }
  unassigned_.clear();
}

void CodeMarks::ShowCurrent(const ProgramText& program, TextRange read) {
  if (edited_) return;
  current_ = Cursors(program, read);
  // Done before the empty test, so that the previous statement's highlight goes even when this one
  // has no place in the code.
  Refresh();
  if (current_.empty()) return;
  // Scrolled so that the statement shows, without moving the pupil's caret.
  const QTextCursor& first = current_.front();
  QTextCursor start = first;
  start.setPosition(first.selectionStart());
  const QRect place = code_.cursorRect(start);
  if (code_.viewport()->rect().contains(place)) return;
  const QTextBlock block = start.block();
  // The scroll bar of a plain text edit counts lines as laid out, not pixels, so the wrapped lines
  // within the block are added below.
  int line = block.firstLineNumber();
  if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0)
    line += layout->lineForTextPosition(start.positionInBlock()).lineNumber();
  const int linesShown = std::max(1, code_.viewport()->height() / std::max(1, code_.fontMetrics().lineSpacing()));
  code_.verticalScrollBar()->setValue(line - linesShown / 2);
}

void CodeMarks::CodeEdited(int /*position*/, int removed, int added) {
  if (removed == 0 && added == 0) return;
  // After the first edit there is nothing left to hide, so further typing causes no refresh.
  if (edited_ && current_.empty()) return;
  // The marks are hidden, not erased. Their cursors move along with the text, so a click on a
  // message still finds its statement.
  edited_ = true;
  current_.clear();
  Refresh();
}

// Later selections paint over earlier ones, so the pale lines go in first, then the words, then
// the current statement. The lines of all marks come before any words; otherwise the second mark
// on a line would cover the words of the first.
void CodeMarks::Refresh() {
  QList<QTextEdit::ExtraSelection> selections;
  if (!edited_) {
    QTextEdit::ExtraSelection line;
    line.format.setBackground(kMarkLine);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    for (const Mark& mark : marks_) {
      for (const QTextCursor& words : mark.words) {
        line.cursor = words;
        // A full-width selection colours the cursor's whole line when the cursor selects nothing.
        line.cursor.clearSelection();
        selections.append(line);
      }
    }
    QTextEdit::ExtraSelection word;
    word.format.setBackground(kMarkWords);
    word.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    word.format.setUnderlineColor(kMarkUnderline);
    for (const Mark& mark : marks_) {
      for (const QTextCursor& words : mark.words) {
        word.cursor = words;
        selections.append(word);
      }
    }
  }
  QTextEdit::ExtraSelection current;
  current.format.setBackground(kCurrentBackground);
  for (const QTextCursor& cursor : current_) {
    current.cursor = cursor;
    selections.append(current);
  }
  code_.setExtraSelections(selections);
}

std::vector<CodeMarks::Span> CodeMarks::CurrentSpans() const {
  std::vector<Span> spans;
  for (const QTextCursor& cursor : current_) spans.push_back({cursor.selectionStart(), cursor.selectionEnd()});
  return spans;
}

std::vector<CodeMarks::Span> CodeMarks::MarkedWords() const {
  std::vector<Span> spans;
  if (edited_) return spans;
  for (const Mark& mark : marks_)
    for (const QTextCursor& cursor : mark.words) spans.push_back({cursor.selectionStart(), cursor.selectionEnd()});
  return spans;
}

std::vector<int> CodeMarks::MarkedLines() const {
  std::vector<int> lines;
  if (edited_) return lines;
  for (const Mark& mark : marks_)
    for (const QTextCursor& cursor : mark.words) lines.push_back(cursor.block().blockNumber());
  // unique removes only neighbouring duplicates, so the sort must come first: 4, 2, 4 becomes 2,
  // 4.
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// Words win over lines, so with two marks on one line the one under the mouse is found, and
// elsewhere on that line the first mark answers. The end of the words counts as inside, since the
// position nearest to the last letter may lie after it. The pointer holds until the marks change.
const CodeMarks::Mark* CodeMarks::MarkAt(int position) const {
  if (edited_) return nullptr;
  for (const Mark& mark : marks_)
    for (const QTextCursor& words : mark.words)
      if (position >= words.selectionStart() && position <= words.selectionEnd()) return &mark;
  const int block = code_.document()->findBlock(position).blockNumber();
  for (const Mark& mark : marks_)
    for (const QTextCursor& words : mark.words)
      if (words.block().blockNumber() == block) return &mark;
  return nullptr;
}

QString CodeMarks::HelpAt(int position) const {
  const Mark* mark = MarkAt(position);
  if (!mark) return {};
  QStringList texts;
  for (const Report& report : mark->messages) texts.append(MessageHelp(report, language_));
  // The blank line between texts is also where eventFilter splits them into paragraphs.
  return texts.join(QStringLiteral("\n\n"));
}

void CodeMarks::GoToMessage(int messageLine) {
  if (messageLine < 0 || std::size_t(messageLine) >= markOfMessage_.size()) return;
  const int index = markOfMessage_[std::size_t(messageLine)];
  if (index < 0) return;
  QTextCursor caret = marks_[std::size_t(index)].words.front();
  caret.setPosition(caret.selectionStart());
  code_.setTextCursor(caret);
  code_.ensureCursorVisible();
  code_.setFocus();
}

bool CodeMarks::eventFilter(QObject* watched, QEvent* event) {
  // Only the pointers are compared: the sections send events while they
  // are being destroyed, too.
  if (watched == messagesViewport_ && event->type() == QEvent::MouseButtonRelease) {
    const auto* click = static_cast<QMouseEvent*>(event);
    if (click->button() == Qt::LeftButton)
      GoToMessage(messages_.cursorForPosition(click->position().toPoint()).blockNumber());
  } else if (watched == codeViewport_ && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = HelpAt(code_.cursorForPosition(help->pos()).position());
    if (!text.isEmpty()) {
      // As rich text the tip wraps its lines, and signs such as < stay
      // signs; the table keeps the lines from wrapping after every word.
      QString html = QStringLiteral("<table width=\"%1\"><tr><td>").arg(kHelpWidth);
      for (const QString& paragraph : text.split(QStringLiteral("\n\n")))
        html += QStringLiteral("<p>") + paragraph.toHtmlEscaped() + QStringLiteral("</p>");
      html += QStringLiteral("</td></tr></table>");
      QToolTip::showText(help->globalPos(), html, code_.viewport());
      // The event ends here, so the editor does not handle the tooltip as well. Clicks fall
      // through to the end and keep their usual effect.
      return true;
    }
    QToolTip::hideText();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace telvaro
