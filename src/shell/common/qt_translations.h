#pragma once

#include <QTranslator>

#include <memory>

#include "interpreter/language.h"

namespace telvaro {

// Qt's own texts (the file dialogs, the standard buttons) in the language of
// the user interface, from the translations Qt installs with the system.
// Where Qt has none for a language, they stay English.
class QtTranslations {
 public:
  QtTranslations() = default;
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;
  // Takes the translation out of the application again.
  ~QtTranslations();

  void Use(Language language);

 private:
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace telvaro
