#include "music/symbol_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace telvaro {

QString SymbolFontFamily() {
  // A failure is not remembered: called before the application object
  // exists, the registration fails, and a later call should still succeed.
  static QString family;
  if (family.isEmpty()) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kSymbolFontResource));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) family = families.first();
  }
  return family;
}

}  // namespace telvaro
