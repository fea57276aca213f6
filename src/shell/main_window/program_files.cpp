/*
 * Turns program files into text and back, leaving file access to the checked file helpers and the
 * byte format to the program file functions.
 */
#include "shell/main_window/program_files.h"

#include "files/checked_file.h"
#include "interpreter/program_file.h"

namespace telvaro {

bool ReadProgramFile(const QString& path, QString* text, QString* error) {
  const std::optional<QByteArray> bytes = ReadRegularFile(path, error);
  // `text` keeps its old value here.
  if (!bytes) return false;
  *text = SplitProgramLines(DecodeProgramFile(*bytes)).join(QLatin1Char('\n'));
  return true;
}

bool WriteProgramFile(const QString& path, const QString& text, QString* error) {
  return WriteFileChecked(path, EncodeProgramFile(text), error);
}

}  // namespace telvaro
