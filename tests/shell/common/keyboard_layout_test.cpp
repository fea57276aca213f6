#include "shell/common/keyboard_layout.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace telvaro {
namespace {

TEST(KeyboardLayout, LanguagesUseTheirXkbLayouts) {
  EXPECT_EQ(LayoutNameForLanguage(Language::Azerbaijani), QStringLiteral("az"));
  EXPECT_EQ(LayoutNameForLanguage(Language::Russian), QStringLiteral("ru"));
  EXPECT_EQ(LayoutNameForLanguage(Language::English), QStringLiteral("us"));
}

TEST(KeyboardLayout, GroupsAreFoundByName) {
  struct Case {
    const char* configured;
    const char* layout;
    int group;
  };
  const Case cases[] = {
      {"pc+us+ru:2+az:3+inet(evdev)", "az", 2},
      {"pc+us+ru:2+az:3+inet(evdev)", "us", 0},
      {"pc+us+ru:2+az:3+inet(evdev)", "ru", 1},
      {"pc+de(nodeadkeys)+ru:2+inet(evdev)", "ru", 1},
      {"pc+gb+us:2+inet(evdev)", "us", 1},
      {"pc+us+inet(evdev)", "az", -1},
      {"pc+az(alternative)+inet(evdev)", "az", 0},
      {"", "us", -1},
      {"pc+us+inet(evdev)", "", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindLayoutGroup(QLatin1StringView(c.configured), QLatin1StringView(c.layout)), c.group)
        << c.configured << " / " << c.layout;
}

// A desktop with the layouts "us,ru" (no Azerbaijani) that records every
// group Telvaro locks.
class RecordingDesktop : public KeyboardLayoutBackend {
 public:
  QStringList layouts{QStringLiteral("us"), QStringLiteral("ru")};
  int group = 0;
  std::vector<int> locked;

  int GroupOf(const QString& layout) override { return int(layouts.indexOf(layout)); }
  int ActiveGroup() override { return group; }
  void LockGroup(int g) override {
    locked.push_back(g);
    group = g;
  }
};

TEST(KeyboardLayoutSwitcher, TheLanguagesLayoutHoldsOnlyWhileTelvaroIsActive) {
  RecordingDesktop desktop;
  desktop.group = 1;  // the user's desktop writes Russian
  {
    KeyboardLayoutSwitcher switcher(desktop);
    switcher.SetLanguage(Language::English);
    EXPECT_TRUE(desktop.locked.empty()) << "nothing before a Telvaro window is active";
    switcher.SetActive(true);
    EXPECT_EQ(desktop.group, 0);
    switcher.SetActive(false);
    EXPECT_EQ(desktop.group, 1);
    // Meanwhile the user picks another group for the desktop; it is the one
    // given back the next time.
    desktop.group = 0;
    switcher.SetLanguage(Language::Russian);
    EXPECT_EQ(desktop.locked, (std::vector<int>{0, 1}));
    switcher.SetActive(true);
    EXPECT_EQ(desktop.group, 1);
    switcher.SetLanguage(Language::English);
    EXPECT_EQ(desktop.group, 0);
    switcher.SetLanguage(Language::Russian);
    EXPECT_EQ(desktop.group, 1);
    switcher.SetActive(true);  // no change of state: nothing happens
    EXPECT_EQ(desktop.locked, (std::vector<int>{0, 1, 1, 0, 1}));
  }
  // Telvaro ended while active: the desktop has its group again.
  EXPECT_EQ(desktop.locked, (std::vector<int>{0, 1, 1, 0, 1, 0}));
  EXPECT_EQ(desktop.group, 0);
}

TEST(KeyboardLayoutSwitcher, ALayoutTheDesktopLacksChangesNothing) {
  RecordingDesktop desktop;
  desktop.group = 1;
  {
    KeyboardLayoutSwitcher switcher(desktop);
    switcher.SetLanguage(Language::Azerbaijani);
    switcher.SetActive(true);
    switcher.SetActive(false);
    switcher.SetActive(true);
    EXPECT_TRUE(desktop.locked.empty());
    // English exists: switched to it, and back when Telvaro ends.
    switcher.SetLanguage(Language::English);
    EXPECT_EQ(desktop.group, 0);
    // Back to Azerbaijani, which is missing: English stays while active.
    switcher.SetLanguage(Language::Azerbaijani);
    EXPECT_EQ(desktop.group, 0);
  }
  EXPECT_EQ(desktop.locked, (std::vector<int>{0, 1}));
  EXPECT_EQ(desktop.group, 1);
}

TEST(KeyboardLayoutSwitcher, ADesktopWithoutKeyboardStateIsLeftAlone) {
  struct NoState : RecordingDesktop {
    int ActiveGroup() override { return -1; }
  } desktop;
  {
    KeyboardLayoutSwitcher switcher(desktop);
    switcher.SetLanguage(Language::Russian);
    switcher.SetActive(true);
  }
  EXPECT_TRUE(desktop.locked.empty());
}

}  // namespace
}  // namespace telvaro
