#include "music/symbol_view_model.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace telvaro {
namespace {

// Five notes C D E F G as quarters, eighths and a half rest in the middle:
// symbols "qeHqe".
const QString kMelody = QStringLiteral("48r450r600r253r455r6");

SymbolViewModel Loaded(const QString& melody = kMelody) {
  SymbolViewModel model;
  EXPECT_TRUE(model.Load(melody));
  return model;
}

TEST(SymbolViewModel, LoadRebuildsOneSymbolPerGroup) {
  const SymbolViewModel model = Loaded();
  EXPECT_EQ(model.Symbols(), QStringLiteral("qeHqe"));
  EXPECT_EQ(model.Melody(), kMelody);

  // A bad duration keeps the whole text but only the symbols before it.
  SymbolViewModel bad;
  EXPECT_FALSE(bad.Load(QStringLiteral("60r462rx64r4")));
  EXPECT_EQ(bad.Melody(), QStringLiteral("60r462rx64r4"));
  EXPECT_EQ(bad.Symbols(), QStringLiteral("q"));
}

TEST(SymbolViewModel, NotesAndRestsGoInAtTheCaret) {
  SymbolViewModel model;
  auto change = model.InsertNote(0, 60, 4);
  EXPECT_EQ(change.caret, 1);
  EXPECT_EQ(change.inserted, QStringLiteral("q"));
  model.InsertNote(1, 0, 2);
  EXPECT_EQ(model.Melody(), QStringLiteral("60r400r2"));
  EXPECT_EQ(model.Symbols(), QStringLiteral("qH"));

  // Between symbols 2 and 3 the group goes in at melody position 8.
  model = Loaded();
  change = model.InsertNote(2, 83, 7);
  EXPECT_EQ(change.position, 2);
  EXPECT_EQ(change.caret, 3);
  EXPECT_EQ(model.Melody(), QStringLiteral("48r450r683r700r253r455r6"));
  EXPECT_EQ(model.Symbols(), QStringLiteral("qesHqe"));

  // A caret past the end appends; the melody never gains padding.
  model = Loaded(QStringLiteral("60r4"));
  change = model.InsertNote(9, 62, 0);
  EXPECT_EQ(change.position, 1);
  EXPECT_EQ(model.Melody(), QStringLiteral("60r462r0"));
}

// One row of the symbol view's key table: the key, the selection it acts on
// and what both texts and the caret are afterwards.
struct EditCase {
  const char* name;
  SymbolViewModel::Change (*edit)(SymbolViewModel&, int start, int length);
  int start;
  int length;
  const char* symbols;
  const char* melody;
  int caret;
  int removed;
};

SymbolViewModel::Change DeleteKey(SymbolViewModel& m, int a, int b) { return m.DeleteForward(a, b); }
SymbolViewModel::Change Backspace(SymbolViewModel& m, int a, int b) { return m.DeleteBackward(a, b); }
SymbolViewModel::Change CutKeys(SymbolViewModel& m, int a, int b) { return m.Cut(a, b); }

TEST(SymbolViewModel, DeletingKeysRemoveSymbolsAndTheirGroups) {
  const EditCase cases[] = {
      {"Delete on a selection of three", DeleteKey, 1, 3, "qe", "48r455r6", 1, 3},
      {"Delete takes the symbol after the caret", DeleteKey, 1, 0, "qHqe", "48r400r253r455r6", 1, 1},
      {"Delete at the end removes nothing", DeleteKey, 5, 0, "qeHqe", "48r450r600r253r455r6", 5, 0},
      {"Backspace on a selection", Backspace, 3, 2, "qeH", "48r450r600r2", 3, 2},
      {"Backspace takes the symbol before the caret", Backspace, 3, 0, "qeqe", "48r450r653r455r6", 2, 1},
      {"Backspace at the start removes nothing", Backspace, 0, 0, "qeHqe", "48r450r600r253r455r6", 0, 0},
      {"Backspace at the end takes the last", Backspace, 5, 0, "qeHq", "48r450r600r253r4", 4, 1},
      {"Cut removes the selection", CutKeys, 0, 2, "Hqe", "00r253r455r6", 0, 2},
      {"Cut without a selection removes nothing", CutKeys, 2, 0, "qeHqe", "48r450r600r253r455r6", 2, 0},
      {"A selection running past the end stops there", DeleteKey, 4, 9, "qeHq", "48r450r600r253r4", 4, 1},
  };
  for (const EditCase& c : cases) {
    SymbolViewModel model = Loaded();
    const SymbolViewModel::Change change = c.edit(model, c.start, c.length);
    EXPECT_EQ(model.Symbols(), QLatin1StringView(c.symbols)) << c.name;
    EXPECT_EQ(model.Melody(), QLatin1StringView(c.melody)) << c.name;
    EXPECT_EQ(change.caret, c.caret) << c.name;
    EXPECT_EQ(change.removed, c.removed) << c.name;
    EXPECT_TRUE(change.inserted.isEmpty()) << c.name;
  }
}

TEST(SymbolViewModel, CopyAndPasteCarryTheGroupsWithTheSymbols) {
  SymbolViewModel model = Loaded();
  model.Copy(1, 2);
  EXPECT_EQ(model.SymbolClipboard(), QStringLiteral("eH"));
  EXPECT_EQ(model.NoteClipboard(), QStringLiteral("50r600r2"));
  EXPECT_EQ(model.Melody(), kMelody);

  // Pasted at the caret, never over a selection.
  const auto change = model.Paste(5);
  EXPECT_EQ(change.position, 5);
  EXPECT_EQ(change.inserted, QStringLiteral("eH"));
  EXPECT_EQ(change.caret, 7);
  EXPECT_EQ(model.Symbols(), QStringLiteral("qeHqeeH"));
  EXPECT_EQ(model.Melody(), kMelody + QStringLiteral("50r600r2"));

  // Cut fills the buffers too; pasting twice inserts twice.
  model = Loaded();
  model.Cut(3, 2);
  model.Paste(0);
  model.Paste(0);
  EXPECT_EQ(model.Symbols(), QStringLiteral("qeqeqeH"));
  EXPECT_EQ(model.Melody(), QStringLiteral("53r455r653r455r648r450r600r2"));

  // Copying nothing empties the buffers, so a paste adds nothing.
  model.Copy(2, 0);
  EXPECT_TRUE(model.NoteClipboard().isEmpty());
  EXPECT_EQ(model.Paste(1).caret, 1);
  EXPECT_EQ(model.Symbols(), QStringLiteral("qeqeqeH"));
}

TEST(SymbolViewModel, TextsOutOfStepAreNeverReadPastTheirEnd) {
  // A file with a line break at the end: the melody text is longer than
  // four characters per symbol; edits still touch only whole groups.
  SymbolViewModel model = Loaded(QStringLiteral("60r462r4\r\n"));
  EXPECT_EQ(model.Symbols(), QStringLiteral("qq"));
  model.InsertNote(2, 64, 6);
  EXPECT_EQ(model.Melody(), QStringLiteral("60r462r464r6\r\n"));
  model.DeleteForward(0, 9);
  EXPECT_TRUE(model.Symbols().isEmpty());
  EXPECT_TRUE(model.Melody().isEmpty());
}

}  // namespace
}  // namespace telvaro
