#include "shell/code_section/program_translation.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

#include "interpreter/translate.h"

namespace telvaro {

void ShowProgramIn(QPlainTextEdit& codeEdit, Language target) {
  QTextDocument& document = *codeEdit.document();
  // Positions in the raw text are positions in the document; both kinds of
  // separator are line breaks of the code, one character each.
  QString code = document.toRawText();
  code.replace(QChar::ParagraphSeparator, u'\n');
  code.replace(QChar::LineSeparator, u'\n');
  const std::vector<SpellingEdit> edits = TranslationEdits(code, target);
  if (edits.empty()) return;
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  // From the last word back, so that the positions of the words before it
  // still hold.
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    cursor.setPosition(int(edit->position));
    cursor.setPosition(int(edit->position + edit->length), QTextCursor::KeepAnchor);
    cursor.insertText(edit->spelling);
  }
  cursor.endEditBlock();
}

}  // namespace telvaro
