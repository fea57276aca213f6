#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>

#include "interpreter/language.h"

namespace telvaro {

// The commands, numbered 1 ... 22 as the slots of the keyword table.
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

// Slot n - 1 holds the spellings of command n, in the order of Language.
const std::array<Translated, kCommandCount>& CommandTable();

QString CommandSpelling(Command command, Language language);

// The command of a spelling in any letter case, kNotACommand for any other word.
Command FindCommand(QStringView word);

// A word with letter case removed the way keywords are compared: every
// capital matches its small letter, and the dotted and dotless i of
// Azerbaijani match each other, whatever the keyboard's locale was.
QString FoldCase(QStringView word);

}  // namespace telvaro
