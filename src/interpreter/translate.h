#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

#include "interpreter/keywords.h"
#include "interpreter/language.h"
#include "interpreter/program_text.h"
#include "interpreter/text_positions.h"

namespace telvaro {

// A word of the code lines that a run reads as a command: 0-based line,
// column and length in UTF-16 code units of that line.
struct CommandWord {
  int line = 0;
  int column = 0;
  int length = 0;
  Command command = Command::kNotACommand;
  bool operator==(const CommandWord&) const = default;
};

// Every command word of a program, in the order of the code: the first
// word of each statement that is one of the 22 commands, and the else right
// after an if's first block. Statements are found with the readers a run
// uses, in every block (also one that a run would skip or never reach, such
// as the other branch of an if or a repeat 0 block), taking every formula as
// one that has a value. Words inside quoted text, glued to other characters
// (forward-10, (0-10)right, if(x<5)), read as an argument, a name or part of
// an assignment's name, and an else that follows no if's block are no
// command words.
std::vector<CommandWord> FindCommandWords(const QStringList& codeLines);
// The same in a program text already built.
std::vector<CommandWord> FindCommandWords(const ProgramText& program);

// Every statement of a program text, ascending, as far as a run reads it
// (StatementSpan::read: from its first word through its last argument, for
// repeat and if through the count or the condition, a word that is no
// command alone). Statements are found as FindCommandWords finds them, in
// every block once; assignments count too.
std::vector<TextRange> FindStatementReads(const ProgramText& program);

// A command word of a whole program text: where it stands in the text.
struct PlacedCommandWord {
  qsizetype position = 0;
  int length = 0;
  Command command = Command::kNotACommand;
  bool operator==(const PlacedCommandWord&) const = default;
};

// FindCommandWords of a program text whose lines are split as
// SplitProgramLines splits a file, ascending, at their positions in the
// text: the words that a run of that text reads as commands.
std::vector<PlacedCommandWord> FindCommandWordsInText(const QString& text);

// The code lines with every command word in `target`'s spelling and nothing
// else changed. Letter case follows the word replaced: all capitals stay
// all capitals, a leading capital stays a leading capital, anything else
// gets the table's spelling.
QStringList TranslateProgram(const QStringList& codeLines, Language target);

// What TranslateProgram changes, as edits of a whole program text whose
// lines are split as SplitProgramLines splits a file, ascending; words that
// are spelled so already are left out. ApplyEdits gives the translated text
// with every line break as it was.
std::vector<TextEdit> TranslationEdits(const QString& text, Language target);

// `command` in `target`'s spelling, in the letter case pattern of `original`.
// Capitals follow the target language: an Azerbaijani i becomes İ.
QString SpellLike(QStringView original, Command command, Language target);

}  // namespace telvaro
