/*
 * Asks for all respellings against one snapshot of the document, then replaces the words through a
 * single cursor, using the edits' positions as document positions.
 */
#include "shell/code_section/program_translation.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

#include "interpreter/text_positions.h"
#include "interpreter/translate.h"

namespace telvaro {

void ShowProgramIn(QPlainTextEdit& codeEdit, Language target) {
  QTextDocument& document = *codeEdit.document();
  const std::vector<TextEdit> edits = TranslationEdits(CodeSectionText(document.toRawText()), target);
  if (edits.empty()) return;
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  ApplyEdits(edits, [&cursor](const TextEdit& edit) {
    // The first call drops any earlier selection; moving on with the anchor kept selects the old
    // word, which insertText then replaces.
    cursor.setPosition(int(edit.position));
    cursor.setPosition(int(edit.position + edit.length), QTextCursor::KeepAnchor);
    cursor.insertText(edit.replacement);
  });
  cursor.endEditBlock();
}

}  // namespace telvaro
