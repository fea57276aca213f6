#pragma once

#include <QString>

namespace telvaro {

// Reads a program file and decodes it; the text's line breaks are "\n".
// Returns false with the system's reason in `error`.
bool ReadProgramFile(const QString& path, QString* text, QString* error);

// Writes `text` as a program file. The bytes go to a temporary file in the
// same folder, which replaces `path` only when every byte is written: a full
// disk or a crash leaves the old file as it was. Returns false with the
// reason in `error`.
bool WriteProgramFile(const QString& path, const QString& text, QString* error);

}  // namespace telvaro
