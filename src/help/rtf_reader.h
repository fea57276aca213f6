#pragma once

#include <QByteArray>

class QTextDocument;

namespace telvaro {

// True when the bytes begin with "{\rtf", after optional white space or a
// UTF-8 byte-order mark.
bool LooksLikeRtf(const QByteArray& bytes);

// Replaces the document's content with the RTF document in bytes. Any input
// is accepted: a damaged or truncated document shows what could be read.
// Time and memory grow linearly with the size of the input.
//
// The document is filled inside one edit block with undo switched off; a
// document shown in a view is best filled before it is attached.
void ReadRtf(const QByteArray& bytes, QTextDocument& document);

// Fills the document with the content of a help file: RTF when it looks like
// RTF, otherwise plain text decoded as program files are.
void LoadHelpDocument(const QByteArray& bytes, QTextDocument& document);

}  // namespace telvaro
