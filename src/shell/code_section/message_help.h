#pragma once

#include <QString>

#include <optional>

#include "interpreter/diagnostics.h"
#include "interpreter/language.h"

namespace telvaro {

// A line of the message section read back: which message it is and the
// text it quotes (empty when it quotes none). The line may be in any of the
// languages, whatever the language of the window is now.
struct ParsedMessage {
  Diagnostic diagnostic;
  QString quoted;
};
std::optional<ParsedMessage> ParseMessageLine(const QString& line);

// What a message means for a child and how to put that case right, in
// `language`: the message's own words are for grown-ups, and the same
// message has different causes ("forward -10" and "forwrd 10" both are "not
// written correctly"). Empty for a line that is no message.
QString MessageHelp(const QString& line, Language language);

}  // namespace telvaro
