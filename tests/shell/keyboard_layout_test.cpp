/*
 * Checks which XKB layout name belongs to each UI language, and how a layout name is looked up in
 * a configured symbols string to get its keyboard group.
 */
#include "shell/keyboard_layout.h"

#include <gtest/gtest.h>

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
  // The suffix counts groups from 1 and the result from 0, so `ru:2` gives 1, and a layout without
  // a suffix is group 0. A variant in brackets does not hinder the match; an absent or empty name
  // gives -1.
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

}  // namespace
}  // namespace telvaro
