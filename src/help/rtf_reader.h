#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace telvaro {

// True when the bytes begin with "{\rtf", after optional white space or a
// UTF-8 byte-order mark.
bool LooksLikeRtf(const QByteArray& bytes);

// Replaces the document's content with the RTF document in bytes. Any input
// is accepted: a damaged or truncated document shows what could be read.
// Time and memory grow linearly with the size of the input.
//
// So that a view can show any document quickly, a paragraph or a table
// beyond the bounds of rtf_document_builder.h is cut, with `cutNote` where
// its rest would be, and so is a document of too many of them; a very long
// word is given break opportunities. Returns how many cuts were made.
//
// The document is filled inside one edit block with undo switched off; a
// document shown in a view is best filled before it is attached.
int ReadRtf(const QByteArray& bytes, QTextDocument& document, const QString& cutNote = {});

// Fills the document with the content of a help file: RTF when it looks like
// RTF, otherwise plain text decoded as program files are, under the same
// bounds, each line being a paragraph. Returns how many were cut.
int LoadHelpDocument(const QByteArray& bytes, QTextDocument& document, const QString& cutNote = {});

}  // namespace telvaro
