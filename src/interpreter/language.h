#pragma once

#include <QString>

#include <array>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <utility>

namespace telvaro {

// The languages of the user interface, of the messages and of the command
// spellings. The order of the values is the language's index everywhere
// (tables of texts are indexed by it); each has its row in kLanguageTable.
enum class Language { Azerbaijani, Russian, English };

// What the program needs to know of each language besides its texts.
struct LanguageRow {
  Language language;
  // The ISO 639 code a user types: telvaro-run's --lang and --translate.
  const char* code;
  // The name of Qt's own translation, "qtbase_" + name; null where Qt's
  // texts are already in the language.
  const char* qtTranslation;
  // The XKB layout the keyboard switches to.
  const char* keyboardLayout;
  // The picture of the language's menu item and tool button.
  const char* flag;
  // Names the language's menu items and tool buttons in the window
  // ("azerbaijani": azerbaijaniAction, azerbaijaniButton,
  // showProgramAzerbaijaniAction).
  const char* objectName;
  // The 8-bit code page of the older program files that were written in
  // the language without a byte-order mark; null when such files were
  // plain ASCII or the code pages lack the language's letters.
  const char* olderFileCodePage;
  // How the language writes i as a capital.
  char16_t capitalI;
};

inline constexpr LanguageRow kLanguageTable[] = {
    {Language::Azerbaijani, "az", "az", "az", ":/icons/flag_az.png", "azerbaijani", nullptr, u'\u0130'},
    {Language::Russian, "ru", "ru", "ru", ":/icons/flag_ru.png", "russian", "windows-1251", u'I'},
    {Language::English, "en", nullptr, "us", ":/icons/flag_en.png", "english", nullptr, u'I'},
};

inline constexpr std::size_t kLanguageCount = std::size(kLanguageTable);

constexpr std::size_t LanguageIndex(Language language) { return static_cast<std::size_t>(language); }

constexpr bool RowsFollowTheLanguages() {
  for (std::size_t i = 0; i < kLanguageCount; ++i)
    if (LanguageIndex(kLanguageTable[i].language) != i) return false;
  return true;
}
static_assert(RowsFollowTheLanguages(), "each language's row stands at its index");

constexpr const LanguageRow& RowOf(Language language) { return kLanguageTable[LanguageIndex(language)]; }

inline constexpr std::array<Language, kLanguageCount> kLanguages = [] {
  std::array<Language, kLanguageCount> languages{};
  for (std::size_t i = 0; i < kLanguageCount; ++i) languages[i] = kLanguageTable[i].language;
  return languages;
}();

// One value for each language, in the order of Language, written
// {{az, ru, en}}. The count of the values is part of the constructor's
// type, so a table that misses a language (or has one too many) does not
// compile, instead of showing an empty text.
template <class T>
class PerLanguage {
 public:
  template <std::size_t N>
    requires(N == kLanguageCount)
  constexpr PerLanguage(const T (&values)[N]) : PerLanguage(values, std::make_index_sequence<N>{}) {}

  constexpr const T& operator[](Language language) const { return values_[LanguageIndex(language)]; }
  constexpr auto begin() const { return values_.begin(); }
  constexpr auto end() const { return values_.end(); }

  // A UTF-8 text as shown in `language`.
  QString In(Language language) const
    requires std::same_as<T, const char*>
  {
    return QString::fromUtf8((*this)[language]);
  }

 private:
  template <std::size_t... I>
  constexpr PerLanguage(const T (&values)[sizeof...(I)], std::index_sequence<I...>) : values_{values[I]...} {}

  std::array<T, kLanguageCount> values_;
};

// A text in each language, UTF-8.
using Translated = PerLanguage<const char*>;

}  // namespace telvaro
