#pragma once

#include <QString>
#include <QStringView>

#include <array>

#include "interpreter/language.h"

namespace telvaro {

// Command numbers, the slots of the keyword table.
enum Command : int {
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
  kCommandCount = kWait,
};

// Slot n - 1 holds the three spellings of command n, in the order of Language.
const std::array<Trilingual, kCommandCount>& CommandTable();

QString CommandSpelling(Command command, Language language);

// 1 ... 22 for a spelling of a command in any letter case, 0 otherwise.
int FindCommand(QStringView word);

// A word with letter case removed the way keywords are compared: every
// capital matches its small letter, and the dotted and dotless i of
// Azerbaijani match each other, whatever the keyboard's locale was.
QString FoldCase(QStringView word);

}  // namespace telvaro
