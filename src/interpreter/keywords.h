#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <initializer_list>

#include "interpreter/language.h"

namespace telvaro {

// The commands, numbered 1 ... 22 as the rows of the command table.
enum class Command {
  kNotACommand = 0,
  kForward = 1,
  kBackward,
  kRight,
  kLeft,
  kPenUp,
  kPenDown,
  kPenWidth,
  kPenColor,
  kClean,
  kHome,
  kGo,
  kWrite,
  kRepeat,
  kHideTurtle,
  kShowTurtle,
  kVariable,
  kTextSize,
  kIf,
  kMusic,
  kElse,
  kMusicStop,
  kWait,
};

inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::kWait);

// What a command reads after its word. Each is one reader of the program
// text, named after the production it reads (text_readers.h).
enum class Argument {
  kNumber,           // a formula up to the next blank
  kFirstCoordinate,  // a formula up to a comma
  kText,             // a quoted text, or a formula whose value is written
  kName,             // a variable's name up to the next blank
  kMelodyName,       // everything up to a comma
  kCondition,        // "(" formula comparison formula ")"
  kBlock,            // a bracketed text run as statements of its own
  kElseBlock,        // an else word and its block, when the else is there
};

// The arguments of one command, in the order they are read.
class ArgumentList {
 public:
  constexpr ArgumentList() = default;
  constexpr ArgumentList(std::initializer_list<Argument> arguments) {
    for (const Argument argument : arguments) arguments_[size_++] = argument;
  }
  constexpr const Argument* begin() const { return arguments_.data(); }
  constexpr const Argument* end() const { return arguments_.data() + size_; }

 private:
  std::array<Argument, 3> arguments_{};
  std::size_t size_ = 0;
};

// Where a command's word may stand.
enum class WordUse {
  // It begins a statement, and no variable may bear it as its name.
  kReservedStatement,
  // It begins a statement; a variable may bear it as its name, though no
  // statement can then begin with that name.
  kStatement,
  // Right after an if's first block only; elsewhere it is a word that is no
  // command.
  kAfterIfBlock,
};

// One command: its three spellings, where its word stands and what it reads.
struct CommandRow {
  Command command;
  Translated spellings;
  WordUse use;
  ArgumentList arguments;
};

// Row n - 1 describes command n. Defined in keywords.cpp; declared here so
// that the readers of every statement look their command up inline.
extern const std::array<CommandRow, kCommandCount> kCommandTable;
inline const std::array<CommandRow, kCommandCount>& CommandTable() { return kCommandTable; }
// The row of a command; not for kNotACommand.
inline const CommandRow& RowOf(Command command) { return kCommandTable[static_cast<std::size_t>(command) - 1]; }
// No variable may bear one of its spellings as its name.
inline bool IsReserved(Command command) {
  return command != Command::kNotACommand && RowOf(command).use == WordUse::kReservedStatement;
}
// Its word begins a statement; false for else and for kNotACommand.
inline bool BeginsStatement(Command command) {
  return command != Command::kNotACommand && RowOf(command).use != WordUse::kAfterIfBlock;
}

QString CommandSpelling(Command command, Language language);

// The command of a spelling in any letter case, kNotACommand for any other word.
Command FindCommand(QStringView word);

// A word with letter case removed the way keywords are compared: every
// capital matches its small letter, and the dotted and dotless i of
// Azerbaijani match each other, whatever the keyboard's locale was.
QString FoldCase(QStringView word);

}  // namespace telvaro
