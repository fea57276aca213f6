/*
 * Loads and saves program text, converting it through DecodeProgramFile and EncodeProgramFile. On
 * failure both functions return false with the file's message in *error, and a failed read leaves
 * *text untouched.
 */
#include "shell/program_files.h"

#include <QFile>
#include <QSaveFile>

#include "interpreter/program_file.h"

namespace telvaro {

bool ReadProgramFile(const QString& path, QString* text, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    *error = file.errorString();
    return false;
  }
  *text = SplitProgramLines(DecodeProgramFile(bytes)).join(QLatin1Char('\n'));
  return true;
}

bool WriteProgramFile(const QString& path, const QString& text, QString* error) {
  // The data goes to a temporary file that replaces the old one at commit, so a failed write keeps
  // the previous program.
  QSaveFile file(path);
  const QByteArray bytes = EncodeProgramFile(text);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace telvaro
