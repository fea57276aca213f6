#pragma once

#include <QString>

#include <memory>

#include "interpreter/language.h"

namespace telvaro {

// The XKB layout name of each user-interface language: az, ru, us.
QString LayoutNameForLanguage(Language language);

// The group index (from 0) of `layout` in an XKB symbols name such as
// "pc+us+ru:2+az:3+inet(evdev)", where a layout without ":n" is group 1 and
// variants in parentheses do not count; -1 when it is not configured.
int FindLayoutGroup(const QString& symbolsName, const QString& layout);

// The desktop's keyboard layouts. The keyboard state belongs to the whole
// desktop, not to one application.
class KeyboardLayoutBackend {
 public:
  virtual ~KeyboardLayoutBackend() = default;
  // The group of `layout` ("az"), or -1 when the desktop does not have it.
  virtual int GroupOf(const QString& layout) = 0;
  // The group in force, or -1 when it cannot be known.
  virtual int ActiveGroup() = 0;
  virtual void LockGroup(int group) = 0;
};

// XKB where the application runs on X11; anywhere else a desktop without
// layouts, on which nothing happens.
std::unique_ptr<KeyboardLayoutBackend> MakeDesktopLayoutBackend();

// Keeps Telvaro's keyboard layout apart from the desktop's. The layout of
// the user-interface language comes into force when the language is chosen
// (at start too), at once while a Telvaro window is active, else when one
// becomes active; a layout the pupil then picks in Telvaro stays Telvaro's.
// Whenever Telvaro loses the focus, and when the switcher ends, the desktop
// gets back the group it had; when Telvaro gets the focus back, so does it.
// Where the desktop lacks the language's layout nothing is changed.
class KeyboardLayoutSwitcher {
 public:
  explicit KeyboardLayoutSwitcher(KeyboardLayoutBackend& backend) : backend_(backend) {}
  KeyboardLayoutSwitcher(const KeyboardLayoutSwitcher&) = delete;
  KeyboardLayoutSwitcher& operator=(const KeyboardLayoutSwitcher&) = delete;
  ~KeyboardLayoutSwitcher() { GiveBack(); }

  void SetLanguage(Language language);
  // Whether one of Telvaro's windows has the focus.
  void SetActive(bool active);

 private:
  void Apply();
  void GiveBack();

  KeyboardLayoutBackend& backend_;
  bool active_ = false;
  // The group Telvaro types with, -1 before any: the chosen language's, or
  // the one the pupil picked while Telvaro was active.
  int ownGroup_ = -1;
  // The desktop's group while Telvaro's is in force, else -1.
  int desktopGroup_ = -1;
};

}  // namespace telvaro
