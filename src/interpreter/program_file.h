#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "files/checked_file.h"

namespace telvaro {

// Decodes the bytes of a program file. A byte-order mark selects the
// encoding (FF FE UTF-16 LE, FE FF UTF-16 BE, EF BB BF UTF-8) and is
// dropped; without one the bytes are UTF-8 when they are valid UTF-8, else
// in the code page of older files that the language table gives
// (Windows-1251, of Russian-language files). An odd last byte of a UTF-16
// file is dropped.
QString DecodeProgramFile(const QByteArray& bytes);
// The lines of a text: CR LF, a lone CR and a lone LF each end a line.
QStringList SplitProgramLines(const QString& text);
// The bytes of a program file: FF FE, then the text as UTF-16 LE with every
// line break written as CR LF; nothing is added.
QByteArray EncodeProgramFile(const QString& text);

// Reads a program file of at most `maxBytes` and decodes it; its line
// breaks stay as written. Returns nullopt with the system's reason in
// `error`.
std::optional<QString> ReadProgramText(const QString& path, QString* error, qint64 maxBytes = kMaxReadBytes);
// Reads a program file of at most `maxBytes` as the code section holds it:
// decoded, every line break "\n". Returns false with the system's reason in
// `error`.
bool ReadProgramFile(const QString& path, QString* text, QString* error, qint64 maxBytes = kMaxReadBytes);
// Writes `text` as a program file. The bytes go to a temporary file in the
// same folder, which replaces `path` only when every byte is written: a full
// disk or a crash leaves the old file as it was. Returns false with the
// reason in `error`.
bool WriteProgramFile(const QString& path, const QString& text, QString* error);

}  // namespace telvaro
