#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTextCursor>

#include <vector>

#include "interpreter/diagnostics.h"
#include "interpreter/language.h"
#include "interpreter/program_text.h"
#include "interpreter/text_positions.h"

class QPlainTextEdit;

namespace telvaro {

// What a run shows in the code section: the statement being run while the
// run is paced, stepped or paused, and every statement that reported a
// message, its line and its words marked and the caret on the first one.
// Clicking a line of the message section goes back to its statement;
// hovering over a mark tells what its message means and how to put it
// right. The marks go when the code is edited or run again. They are extra
// selections of the code section, over the colours of its highlighter.
class CodeMarks : public QObject {
  Q_OBJECT

 public:
  // [begin, end) of the code section's document.
  struct Span {
    int begin;
    int end;
    bool operator==(const Span&) const = default;
  };

  CodeMarks(QPlainTextEdit& code, QPlainTextEdit& messages, QObject* parent = nullptr);

  // The language of the hover texts.
  void SetLanguage(Language language) { language_ = language; }
  // A run begins with `codeText`, the code section's text as the run reads
  // it: the last run's marks go.
  void BeginRun(const QString& codeText);
  // The current statement's highlight goes.
  void EndRun();
  // A message was added to the message section during the run. Its report
  // is kept beside its line, for the hover help.
  void MessageAdded(const Report& report) { unassigned_.push_back(report); }
  // The statement `read` of `program` added the messages since the last
  // report.
  void Reported(const ProgramText& program, TextRange read);
  // Highlights the statement `read` of `program` and scrolls it into view.
  void ShowCurrent(const ProgramText& program, TextRange read);

  // The code has been edited since the last run began: positions of the
  // run's program no longer hold.
  bool EditedSinceRun() const { return edited_; }
  // What the code section shows now.
  std::vector<Span> CurrentSpans() const;
  // The marked words, and the lines (block numbers) marked, of all marks.
  std::vector<Span> MarkedWords() const;
  std::vector<int> MarkedLines() const;
  // The hover text at a position of the document; empty where no mark is.
  QString HelpAt(int position) const;
  // Puts the caret on the statement of a line of the message section.
  void GoToMessage(int messageLine);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Mark {
    std::vector<QTextCursor> words;
    std::vector<Report> messages;
  };

  std::vector<QTextCursor> Cursors(const ProgramText& program, TextRange read) const;
  void CodeEdited(int position, int removed, int added);
  void Refresh();
  const Mark* MarkAt(int position) const;

  QPlainTextEdit& code_;
  QPlainTextEdit& messages_;
  QObject* codeViewport_;
  QObject* messagesViewport_;
  Language language_ = Language::Azerbaijani;
  // The code lines of the run in the document, split as the run splits
  // them; the positions hold until the code is edited.
  LineIndex lines_;
  bool edited_ = true;
  std::vector<Mark> marks_;
  // A statement that reports again (in a repeat) keeps its one mark.
  QHash<quint64, int> markOfStatement_;
  // The mark of each line of the message section, -1 for none.
  std::vector<int> markOfMessage_;
  std::vector<Report> unassigned_;
  std::vector<QTextCursor> current_;
};

}  // namespace telvaro
