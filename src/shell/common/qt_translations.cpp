/*
 * Keeps at most one Qt translator installed in the application, swapping it when the language
 * changes.
 */
#include "shell/common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace telvaro {

QtTranslations::~QtTranslations() {
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void QtTranslations::Use(Language language) {
  if (translator_) {
    // The old translation goes first, so a language without one, or whose file fails to load, does
    // not keep the previous language's texts.
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  const char* name = RowOf(language).qtTranslation;
  if (!name) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + QLatin1StringView(name),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  QCoreApplication::installTranslator(translator.get());
  translator_ = std::move(translator);
}

}  // namespace telvaro
