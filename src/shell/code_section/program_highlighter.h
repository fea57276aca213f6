#pragma once

#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>

#include <optional>
#include <vector>

#include "interpreter/translate.h"

namespace telvaro {

// Colours a program the way a run reads it: the commands and else in every
// spelling and letter case, numbers, quoted text, the brackets of blocks
// and the comparison signs. A word counts as a command exactly where a run
// takes it for one (FindCommandWordsInText, the words Show program in
// translates), so "forward-10" (and "forward -10", which reads the same),
// the text after write, a variable's name and every word after a mistake
// stay plain: the pupil sees that they are no commands.
//
// A statement may go on over several lines, so an edit can change how
// lines far from it read: the command words are found in the whole program
// once per change, and besides the edited lines only the lines whose
// command words changed are recoloured.
class ProgramHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  enum class Kind { Keyword, Number, Text, Bracket, Comparison };

  explicit ProgramHighlighter(QTextDocument* document);

  // The look of each kind: colours that read well on white (contrast 5:1
  // and more) and differ from each other; commands are also bold, so they
  // stand out without colour vision.
  static const QTextCharFormat& Format(Kind kind);

 protected:
  void highlightBlock(const QString& line) override;

 private:
  void NoteChange(int from, int charsRemoved, int charsAdded);
  void RecolourChangedReadings();
  void FindWordsIfChanged();
  // The kind of each character of the line that starts at `lineStart`;
  // nothing for plain ones.
  std::vector<std::optional<Kind>> KindsOf(QStringView line, int lineStart) const;
  void Recolour(const QTextBlock& block);

  // The command words of the program, ascending.
  std::vector<PlacedCommandWord> words_;
  // The last change of the text, while words_ are those of the text before it.
  struct Change {
    int from;
    int removed;
    int added;
  };
  std::optional<Change> unscanned_;
  // Where the command words stand that the last change made or unmade
  // outside the lines it touched, ascending, until their lines are
  // recoloured.
  std::vector<int> changedReadings_;
};

}  // namespace telvaro
