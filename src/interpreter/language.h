#pragma once

#include <QString>

#include <array>
#include <cstddef>

namespace telvaro {

// The three languages of the user interface, of the messages and of the
// command spellings. The order of the values is the language's index
// everywhere (tables of texts are indexed by it), so it is defined here only.
enum class Language { Azerbaijani, Russian, English };

inline constexpr std::size_t kLanguageCount = 3;
inline constexpr std::array<Language, kLanguageCount> kLanguages{Language::Azerbaijani, Language::Russian,
                                                                 Language::English};

constexpr std::size_t LanguageIndex(Language language) { return static_cast<std::size_t>(language); }

// A text in each language, UTF-8, in the order of Language.
struct Trilingual {
  std::array<const char*, kLanguageCount> texts;
  QString In(Language language) const { return QString::fromUtf8(texts[LanguageIndex(language)]); }
};

}  // namespace telvaro
