#include "shell/common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace telvaro {

namespace {

// Qt's language codes; English needs no translation.
QString QtLanguageCode(Language language) {
  switch (language) {
    case Language::Azerbaijani:
      return QStringLiteral("az");
    case Language::Russian:
      return QStringLiteral("ru");
    case Language::English:
      break;
  }
  return {};
}

}  // namespace

QtTranslations::~QtTranslations() {
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void QtTranslations::Use(Language language) {
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  const QString code = QtLanguageCode(language);
  if (code.isEmpty()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  QCoreApplication::installTranslator(translator.get());
  translator_ = std::move(translator);
}

}  // namespace telvaro
