#pragma once

#include <QString>

#include "interpreter/language.h"

namespace telvaro {

// The XKB layout name of each user-interface language: az, ru, us.
QString LayoutNameForLanguage(Language language);

// The group index (from 0) of `layout` in an XKB symbols name such as
// "pc+us+ru:2+az:3+inet(evdev)", where a layout without ":n" is group 1 and
// variants in parentheses do not count; -1 when it is not configured.
int FindLayoutGroup(const QString& symbolsName, const QString& layout);

// Makes the keyboard layout of `language` the active one where the desktop
// allows it (X11 with that layout in the keymap). Anywhere else nothing
// happens and nothing is reported.
void SwitchKeyboardLayout(Language language);

}  // namespace telvaro
