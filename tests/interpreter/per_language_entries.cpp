// Compiled on its own by the per_language_entries_* tests, with ENTRIES_OFF
// 0, -1 or 1: a table with a text for every language compiles, one with a
// text too few or too many must not, whether it stands alone or, as most
// tables do, inside a row.

#include <cstddef>
#include <utility>

#include "interpreter/language.h"

namespace {

using telvaro::Translated;

constexpr std::size_t kEntries = telvaro::kLanguageCount + ENTRIES_OFF;

struct Row {
  const char* control;
  Translated text;
};

template <std::size_t... I>
constexpr Translated Alone(std::index_sequence<I...>) {
  return {{((void)I, "text")...}};
}

template <std::size_t... I>
constexpr Row InRow(std::index_sequence<I...>) {
  return {"control", {{((void)I, "text")...}}};
}

}  // namespace

constexpr Translated kAlone = Alone(std::make_index_sequence<kEntries>{});
constexpr Row kInRow = InRow(std::make_index_sequence<kEntries>{});
static_assert(kAlone[telvaro::Language::English][0] == 't' && kInRow.text[telvaro::Language::Russian][0] == 't');
