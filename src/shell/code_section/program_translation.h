#pragma once

#include "interpreter/language.h"

class QPlainTextEdit;

namespace telvaro {

// Spells every command word of the code section as `target` spells it, as
// one edit that a single Undo takes back. When every word is spelled so
// already, the code section is left untouched.
void ShowProgramIn(QPlainTextEdit& codeEdit, Language target);

}  // namespace telvaro
