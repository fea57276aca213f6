#pragma once

#include <QString>
#include <QStringView>

#include <array>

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

struct Spelling {
  const char* english;
  const char* azerbaijani;
  const char* russian;
};

// Slot n - 1 holds the three spellings of command n.
const std::array<Spelling, kCommandCount>& CommandTable();

// The spelling of `command` in UI language 0 (Azerbaijani), 1 (Russian) or
// 2 (English); empty for other indices.
QString CommandSpelling(Command command, int language);

// A word with letter case removed the way keywords are compared: every
// capital matches its small letter, and the dotted and dotless i of
// Azerbaijani match each other, whatever the keyboard's locale was.
QString FoldCase(QStringView word);

}  // namespace telvaro
