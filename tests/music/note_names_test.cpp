/*
 * Checks the readable names made from note numbers and from melody text, including what is left
 * out when a group is malformed.
 */
#include "music/note_names.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace telvaro {
namespace {

TEST(NoteNames, PitchesOfThePianoKeys) {
  // The octave is the note divided by 12, less one: 60 / 12 - 1 gives C4.
  const std::pair<int, const char*> cases[] = {
      {48, "C3"}, {49, "C#3"}, {59, "B3"}, {60, "C4"}, {66, "F#4"}, {70, "A#4"}, {82, "A#5"}, {83, "B5"}, {0, "C-1"},
  };
  for (const auto& [note, name] : cases) EXPECT_EQ(PitchName(note), QLatin1StringView(name)) << note;
}

TEST(NoteNames, MelodyReadOutGroupByGroup) {
  // Each group is two note digits, an "r" and a duration code, so 00r7 reads as a sixteenth rest.
  EXPECT_EQ(MelodyDescription(u"48r450r100r752r0", QStringLiteral("Pauza")),
            QStringLiteral("C3 1/4, D3 3/4, Pauza 1/16, E3 1"));
  // Groups a player skips are not read out, nor is a piece of a group.
  EXPECT_EQ(MelodyDescription(u"60r9x0r462r", QStringLiteral("rest")), QString());
  EXPECT_EQ(MelodyDescription(u"", QStringLiteral("rest")), QString());
  // The index into this table is the duration code.
  const char* const fractions[] = {"1", "3/4", "1/2", "3/8", "1/4", "3/16", "1/8", "1/16"};
  for (int code = 0; code < 8; ++code) EXPECT_EQ(DurationFraction(code), QLatin1StringView(fractions[code]));
  EXPECT_EQ(DurationFraction(8), QString());
}

}  // namespace
}  // namespace telvaro
