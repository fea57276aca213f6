#include "shell/common/keyboard_layout.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>

#include "support/qt_printers.h"

namespace telvaro {
namespace {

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

// A desktop with the XKB layouts it is configured with, in group order, that
// records the layout of every group Telvaro locks.
class RecordingDesktop : public KeyboardLayoutBackend {
 public:
  RecordingDesktop(QStringList configured, const QString& inForce)
      : layouts(std::move(configured)), group(int(layouts.indexOf(inForce))) {}

  QString InForce() const { return layouts.value(group); }
  // The user picks another layout on the desktop.
  void Pick(const QString& layout) { group = int(layouts.indexOf(layout)); }

  int GroupOf(const QString& layout) override { return int(layouts.indexOf(layout)); }
  int ActiveGroup() override { return group; }
  void LockGroup(int g) override {
    locked.append(layouts.value(g));
    group = g;
  }

  QStringList layouts;
  int group;
  QStringList locked;
};

const QString kAz = QStringLiteral("az");
const QString kRu = QStringLiteral("ru");
const QString kUs = QStringLiteral("us");

TEST(KeyboardLayoutSwitcher, EachLanguageTypesWithItsOwnLayout) {
  const struct {
    Language language;
    QString layout;
  } languages[] = {{Language::Azerbaijani, kAz}, {Language::Russian, kRu}, {Language::English, kUs}};
  // The groups come in whatever order the desktop lists its layouts.
  const QStringList desktops[] = {{kUs, kRu, kAz}, {kAz, kUs, kRu}, {kRu, kAz, kUs}};
  for (const QStringList& configured : desktops) {
    for (const auto& chosen : languages) {
      SCOPED_TRACE(configured.join(u',').toStdString() + " / " + chosen.layout.toStdString());
      // Chosen while Telvaro has the focus.
      RecordingDesktop desktop(configured, configured.first());
      {
        KeyboardLayoutSwitcher switcher(desktop);
        switcher.SetActive(true);
        switcher.SetLanguage(chosen.language);
        EXPECT_EQ(desktop.InForce(), chosen.layout);
      }
      // Chosen before: it comes into force with the focus.
      RecordingDesktop later(configured, configured.last());
      KeyboardLayoutSwitcher switcher(later);
      switcher.SetLanguage(chosen.language);
      EXPECT_TRUE(later.locked.isEmpty());
      switcher.SetActive(true);
      EXPECT_EQ(later.InForce(), chosen.layout);
    }
  }
}

TEST(KeyboardLayoutSwitcher, TheLanguagesLayoutHoldsOnlyWhileTelvaroIsActive) {
  RecordingDesktop desktop({kUs, kRu}, kRu);  // the user's desktop writes Russian
  {
    KeyboardLayoutSwitcher switcher(desktop);
    switcher.SetLanguage(Language::English);
    EXPECT_TRUE(desktop.locked.isEmpty()) << "nothing before a Telvaro window is active";
    switcher.SetActive(true);
    EXPECT_EQ(desktop.InForce(), kUs);
    switcher.SetActive(false);
    EXPECT_EQ(desktop.InForce(), kRu);
    // Meanwhile the user picks another layout for the desktop; it is the one
    // given back the next time.
    desktop.Pick(kUs);
    switcher.SetLanguage(Language::Russian);
    EXPECT_EQ(desktop.locked, QStringList({kUs, kRu}));
    switcher.SetActive(true);
    EXPECT_EQ(desktop.InForce(), kRu);
    switcher.SetLanguage(Language::English);
    EXPECT_EQ(desktop.InForce(), kUs);
    switcher.SetLanguage(Language::Russian);
    EXPECT_EQ(desktop.InForce(), kRu);
    switcher.SetActive(true);  // no change of state: nothing happens
    EXPECT_EQ(desktop.locked, QStringList({kUs, kRu, kRu, kUs, kRu}));
  }
  // Telvaro ended while active: the desktop has its layout again.
  EXPECT_EQ(desktop.locked, QStringList({kUs, kRu, kRu, kUs, kRu, kUs}));
  EXPECT_EQ(desktop.InForce(), kUs);
}

// The language's layout comes with the start and with the choice of a
// language, not with every focus: a layout the pupil picks in Telvaro stays.
TEST(KeyboardLayoutSwitcher, ALayoutThePupilPicksInTelvaroOutlastsAFocusChange) {
  RecordingDesktop desktop({kUs, kRu, kAz}, kUs);
  {
    KeyboardLayoutSwitcher switcher(desktop);
    switcher.SetLanguage(Language::Azerbaijani);
    switcher.SetActive(true);
    EXPECT_EQ(desktop.InForce(), kAz);
    desktop.Pick(kRu);
    switcher.SetActive(false);
    EXPECT_EQ(desktop.InForce(), kUs);
    switcher.SetActive(true);
    EXPECT_EQ(desktop.InForce(), kRu);
    // Choosing the language again brings its layout.
    switcher.SetLanguage(Language::Azerbaijani);
    EXPECT_EQ(desktop.InForce(), kAz);
    switcher.SetActive(false);
    EXPECT_EQ(desktop.InForce(), kUs);
    switcher.SetActive(true);
    EXPECT_EQ(desktop.InForce(), kAz);
  }
  EXPECT_EQ(desktop.InForce(), kUs);
}

TEST(KeyboardLayoutSwitcher, ALayoutTheDesktopLacksChangesNothing) {
  RecordingDesktop desktop({kUs, kRu}, kRu);
  {
    KeyboardLayoutSwitcher switcher(desktop);
    switcher.SetLanguage(Language::Azerbaijani);
    switcher.SetActive(true);
    switcher.SetActive(false);
    switcher.SetActive(true);
    EXPECT_TRUE(desktop.locked.isEmpty());
    // English exists: switched to it, and back when Telvaro ends.
    switcher.SetLanguage(Language::English);
    EXPECT_EQ(desktop.InForce(), kUs);
    // Back to Azerbaijani, which is missing: English stays while active.
    switcher.SetLanguage(Language::Azerbaijani);
    EXPECT_EQ(desktop.InForce(), kUs);
  }
  EXPECT_EQ(desktop.locked, QStringList({kUs, kRu}));
  EXPECT_EQ(desktop.InForce(), kRu);
}

TEST(KeyboardLayoutSwitcher, ADesktopWithoutKeyboardStateIsLeftAlone) {
  struct NoState : RecordingDesktop {
    using RecordingDesktop::RecordingDesktop;
    int ActiveGroup() override { return -1; }
  } desktop({kUs, kRu}, kUs);
  {
    KeyboardLayoutSwitcher switcher(desktop);
    switcher.SetLanguage(Language::Russian);
    switcher.SetActive(true);
  }
  EXPECT_TRUE(desktop.locked.isEmpty());
}

}  // namespace
}  // namespace telvaro
