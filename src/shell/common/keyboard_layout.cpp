#include "shell/common/keyboard_layout.h"

#include <QGuiApplication>
#include <QStringList>

#ifdef TELVARO_HAVE_X11
// The X11 headers define macros (None, Bool, Status ...) that clash with Qt:
// they come after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace telvaro {

namespace {

// A desktop with no layouts to switch: offscreen, Wayland, no X11 support.
class NoLayouts : public KeyboardLayoutBackend {
 public:
  int GroupOf(const QString&) override { return -1; }
  int ActiveGroup() override { return -1; }
  void LockGroup(int) override {}
};

#ifdef TELVARO_HAVE_X11
class XkbLayouts : public KeyboardLayoutBackend {
 public:
  explicit XkbLayouts(Display* display) : display_(display) {}

  int GroupOf(const QString& layout) override { return FindLayoutGroup(SymbolsName(), layout); }

  int ActiveGroup() override {
    XkbStateRec state;
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return -1;
    return state.locked_group;
  }

  void LockGroup(int group) override {
    XkbLockGroup(display_, XkbUseCoreKbd, unsigned(group));
    XFlush(display_);
  }

 private:
  // The symbols name of the keymap in force, which lists its layouts with
  // their groups.
  QString SymbolsName() {
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard) return {};
    QString name;
    if (XkbGetNames(display_, XkbSymbolsNameMask, keyboard) == Success && keyboard->names &&
        keyboard->names->symbols) {
      char* atom = XGetAtomName(display_, keyboard->names->symbols);
      if (atom) {
        name = QString::fromLatin1(atom);
        XFree(atom);
      }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return name;
  }

  Display* display_;
};
#endif

}  // namespace

QString LayoutNameForLanguage(Language language) {
  return QString::fromLatin1(RowOf(language).keyboardLayout);
}

int FindLayoutGroup(const QString& symbolsName, const QString& layout) {
  if (layout.isEmpty()) return -1;
  for (const QString& part : symbolsName.split(QLatin1Char('+'))) {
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

std::unique_ptr<KeyboardLayoutBackend> MakeDesktopLayoutBackend() {
#ifdef TELVARO_HAVE_X11
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 && x11->display()) return std::make_unique<XkbLayouts>(x11->display());
#endif
  return std::make_unique<NoLayouts>();
}

void KeyboardLayoutSwitcher::SetLanguage(Language language) {
  const int group = backend_.GroupOf(LayoutNameForLanguage(language));
  if (group < 0) return;
  ownGroup_ = group;
  Apply();
}

void KeyboardLayoutSwitcher::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active_)
    Apply();
  else
    GiveBack();
}

void KeyboardLayoutSwitcher::Apply() {
  if (!active_ || ownGroup_ < 0) return;
  if (desktopGroup_ < 0) {
    // Without the desktop's group there would be nothing to give back.
    desktopGroup_ = backend_.ActiveGroup();
    if (desktopGroup_ < 0) return;
  }
  backend_.LockGroup(ownGroup_);
}

void KeyboardLayoutSwitcher::GiveBack() {
  if (desktopGroup_ < 0) return;
  // Whatever the pupil typed with last is what Telvaro comes back to.
  const int inForce = backend_.ActiveGroup();
  if (inForce >= 0) ownGroup_ = inForce;
  backend_.LockGroup(desktopGroup_);
  desktopGroup_ = -1;
}

}  // namespace telvaro
