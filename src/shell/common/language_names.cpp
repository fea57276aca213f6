/*
 * Serves each language's object names and translated name from tables that live as long as the
 * program. The object names are built from the language table on the first call, and the C strings
 * handed out point into that storage.
 */
#include "shell/common/language_names.h"

#include <array>
#include <cctype>
#include <string>

namespace telvaro {

namespace {

// Each row is one language's name, written in Azerbaijani, Russian and English in that order.
constexpr PerLanguage<Translated> kLanguageNames{{
    {{"Azərbaycanca", "Азербайджанский", "Azerbaijani"}},
    {{"Rusca", "Русский", "Russian"}},
    {{"İngiliscə", "Английский", "English"}},
}};

struct NameStrings {
  std::string useAction, button, showProgramAction;
};

}  // namespace

const LanguageObjectNames& ObjectNamesOf(Language language) {
  static const std::array<NameStrings, kLanguageCount> strings = [] {
    std::array<NameStrings, kLanguageCount> made;
    for (const LanguageRow& row : kLanguageTable) {
      const std::string stem = row.objectName;
      std::string capitalised = stem;
      // toupper is undefined for a negative char, hence the cast.
      capitalised[0] = char(std::toupper(static_cast<unsigned char>(capitalised[0])));
      // Filed by LanguageIndex, so the order of the table's rows does not matter.
      made[LanguageIndex(row.language)] = {stem + "Action", stem + "Button", "showProgram" + capitalised + "Action"};
    }
    return made;
  }();
  // Point into `strings`, which are never changed once made.
  static const std::array<LanguageObjectNames, kLanguageCount> names = [] {
    std::array<LanguageObjectNames, kLanguageCount> pointers;
    for (std::size_t i = 0; i < kLanguageCount; ++i)
      pointers[i] = {strings[i].useAction.c_str(), strings[i].button.c_str(), strings[i].showProgramAction.c_str()};
    return pointers;
  }();
  return names[LanguageIndex(language)];
}

const Translated& LanguageName(Language language) { return kLanguageNames[language]; }

}  // namespace telvaro
