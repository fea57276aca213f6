#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace telvaro {

// Colours a program the way the interpreter will read it: the commands and
// else in every spelling and letter case, numbers, quoted text, the brackets
// of blocks and the comparison signs. A word counts as a command only where
// the interpreter takes it for one, so "forward-10" (and "forward -10",
// which reads the same) stays plain: the pupil sees that it is not a command.
// Every line is coloured on its own, so typing recolours one line only.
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
  void ColourWordInside(const QChar* chars, qsizetype from, qsizetype to);
};

}  // namespace telvaro
