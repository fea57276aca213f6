// From a statement of a run's program to its code in the code section and
// back, where the program text differs from the code: blanks normalised
// away, blanks put in before lines and brackets, statements over lines.

#include <gtest/gtest.h>

#include "interpreter/program_file.h"
#include "interpreter/translate.h"
#include "shell/code_section/statement_places.h"

namespace telvaro {
namespace {

TEST(StatementPlaces, LeadFromEachStatementToItsCodeAndBack) {
  const QString code = QStringLiteral(
      "pendown repeat 4 [forward 10 + 5\n"
      "  right 90]write \"a [b]\"\r\n"
      "forward\n"
      "  20 go 1 , 2");
  const ProgramText program = BuildProgramText(SplitProgramLines(code));
  const StatementPlaces places(program, code);
  const QStringList expected = {QStringLiteral("pendown"),    QStringLiteral("repeat 4"),
                                QStringLiteral("forward 10 + 5"), QStringLiteral("right 90"),
                                QStringLiteral("write \"a [b]\""), QStringLiteral("forward\n  20"),
                                QStringLiteral("go 1 , 2")};
  QStringList found;
  for (const TextRange read : FindStatementReads(program)) {
    const StatementPlaces::Place* place = places.OfWord(read.begin);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->read, read);
    found.append(code.mid(place->begin, place->end - place->begin));
    // Every position of its code, its end included, leads back to it.
    for (int position = place->begin; position <= place->end; ++position)
      EXPECT_EQ(places.At(position), place) << position;
  }
  EXPECT_EQ(found, expected);
  // On a block's bracket and in the blanks before a line's first statement
  // stands none.
  EXPECT_EQ(places.At(int(code.indexOf(u'['))), nullptr);
  EXPECT_EQ(places.At(int(code.indexOf(QStringLiteral("  right"))) + 1), nullptr);
  // Only a statement's first word leads to it.
  EXPECT_EQ(places.OfWord(int(program.Text().indexOf(QStringLiteral("endown")))), nullptr);
}

}  // namespace
}  // namespace telvaro
