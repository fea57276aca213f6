#pragma once

#include <QString>

#include "interpreter/diagnostics.h"
#include "interpreter/language.h"

namespace telvaro {

// What a message means for a child and how to put that case right, in
// `language`, whatever language the message itself was made in: the
// message's own words are for grown-ups, and the same message has different
// causes ("forward -10" and "forwrd 10" both are "not written correctly").
QString MessageHelp(const Report& report, Language language);

}  // namespace telvaro
