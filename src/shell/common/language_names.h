#pragma once

#include "interpreter/language.h"

namespace telvaro {

// The object names of a language's commands in the main window, made from
// the objectName of its row in the language table.
struct LanguageObjectNames {
  const char* useAction;          // "azerbaijaniAction": the language menu's item
  const char* button;             // "azerbaijaniButton": the language tool bar's button
  const char* showProgramAction;  // "showProgramAzerbaijaniAction": Edit ▸ Show program in
};

const LanguageObjectNames& ObjectNamesOf(Language language);

// The language's name in each language: its item in the language menu and
// in Show program in, and the hint of its tool button.
const Translated& LanguageName(Language language);

}  // namespace telvaro
