/*
 * Matches a user-interface language to a keyboard group by reading the names in the X server's
 * keymap. SwitchKeyboardLayout fetches the symbols name, has FindLayoutGroup pick the group, and
 * locks that group.
 */
#include "shell/keyboard_layout.h"

#include <QGuiApplication>
#include <QStringList>

#include <array>

#ifdef TELVARO_HAVE_X11
// The X11 headers define macros (None, Bool, Status ...) that clash with Qt:
// they come after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace telvaro {

namespace {

// Indexed by LanguageIndex, so the order must follow it.
constexpr std::array<const char*, kLanguageCount> kLayoutNames = {"az", "ru", "us"};

#ifdef TELVARO_HAVE_X11
Display* X11Display() {
  // Null without an application object or on a platform other than X11.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// The symbols name of the keymap in force, which lists its layouts with
// their groups.
QString SymbolsName(Display* display) {
  XkbDescPtr keyboard = XkbAllocKeyboard();
  if (!keyboard) return {};
  QString name;
  if (XkbGetNames(display, XkbSymbolsNameMask, keyboard) == Success && keyboard->names && keyboard->names->symbols) {
    char* atom = XGetAtomName(display, keyboard->names->symbols);
    if (atom) {
      name = QString::fromLatin1(atom);
      // Xlib hands over this string, so it is freed once copied.
      XFree(atom);
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return name;
}
#endif

}  // namespace

QString LayoutNameForLanguage(Language language) {
  return QString::fromLatin1(kLayoutNames[LanguageIndex(language)]);
}

int FindLayoutGroup(const QString& symbolsName, const QString& layout) {
  // An empty name would match an empty part of the list.
  if (layout.isEmpty()) return -1;
  for (const QString& part : symbolsName.split(QLatin1Char('+'))) {
    // Cuts at the colon, then at the parenthesis: "az(latin):3" leaves "az", and its group 3 is
    // returned as 2.
    const QString name = part.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('('), 0, 0);
    if (name != layout) continue;
    const QString group = part.section(QLatin1Char(':'), 1, 1);
    if (group.isEmpty()) return 0;
    bool ok = false;
    const int number = group.toInt(&ok);
    return ok && number >= 1 ? number - 1 : -1;
  }
  return -1;
}

void SwitchKeyboardLayout(Language language) {
#ifdef TELVARO_HAVE_X11
  Display* display = X11Display();
  if (!display) return;
  const int group = FindLayoutGroup(SymbolsName(display), LayoutNameForLanguage(language));
  if (group < 0) return;
  XkbLockGroup(display, XkbUseCoreKbd, unsigned(group));
  // Xlib buffers requests; flushing sends the switch now.
  XFlush(display);
#else
  (void)language;
#endif
}

}  // namespace telvaro
