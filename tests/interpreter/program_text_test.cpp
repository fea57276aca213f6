/*
 * Checks how a typed program becomes the single text the interpreter reads, and how positions in
 * that text lead back to the typed lines. Lines are normalized and joined with blanks put in; a
 * position then maps to a line and column, or to nothing where a blank was put in. The file side
 * runs along the same path: bytes are decoded, split into lines and built, and encoded text must
 * decode to the same lines. Columns and text positions count UTF-16 units, so "𝄞" takes two.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "interpreter/keywords.h"
#include "interpreter/program_file.h"
#include "interpreter/program_text.h"

namespace telvaro {
namespace {

// The rule is uneven. The blank before "(" stays and the one after it goes, while ")" loses the
// blanks on both sides, which glues "right" to "(0-10)". A "-" also loses both, so "forward -10"
// becomes the one word "forward-10". The signs "=", "<" and "," keep theirs. In "2 * ( y" the
// blank before "(" goes after all, because it also follows "*".
TEST(NormalizeLine, DropsBlanksAroundOperators) {
  const std::pair<const char*, const char*> rows[] = {
      {"forward 10 + 5", "forward 10+5"},
      {"forward -10", "forward-10"},
      {"forward (0-10)", "forward (0-10)"},
      {"forward ( 0 - 10 ) right 90", "forward (0-10)right 90"},
      {"x = 2 * ( y ^ 2 )", "x = 2*(y^2)"},
      {"go 100 , 200", "go 100 , 200"},
      {"if ( x < 5 ) [forward 1]", "if (x < 5)[forward 1]"},
      {"- 5", "- 5"},             // a first operator keeps the blanks after it
      {"   -  5", "-  5"},        // ... also once the blanks before it are gone
      {"( 5", "( 5"},
      {" ( 5", " (5"},
      {"a\t+ b", "a\t+b"},        // only the blank counts
      {"", ""},
      {" \t \r ", ""},
      {"  forward 1  ", "  forward 1  "},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(NormalizeLine(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// A line gets one blank in front and a "[" gets one more, so "repeat 4 [" ends up with two blanks
// before the bracket: the typed one and the one put in.
TEST(BuildProgramText, JoinsLinesAndSpacesBrackets) {
  EXPECT_EQ(BuildProgramText({"pendown", "repeat 4 [forward 100 right 90]"}).Text(),
            QStringLiteral(" pendown repeat 4  [forward 100 right 90]"));
  // A line with a double quote stays as typed, except for its brackets.
  EXPECT_EQ(BuildProgramText({"write \"a[b\" + 1", "x = 1 + 2"}).Text(), QStringLiteral(" write \"a [b\" + 1 x = 1+2"));
  // No lines give an empty text, whereas a single empty line still brings its one blank.
  EXPECT_EQ(BuildProgramText({}).Text(), QString());
}

// Programs whose text differs from their lines in every way building can
// make it differ.
const QStringList kMappedPrograms[] = {
    {"forward 10 + 5", "x = ( 3 * 4 )", "", "   ", "  -  5 ) ( 2"},
    {"repeat 2 [forward 1[right 2]]", "write \"a[b]\" + 1", "\t[x"},
    {QString::fromUtf8("irəli 10 \"𝄞 [ə]\" вперед ( 0 - 1 )"), "a\r\nb [c", "\r\n"},
    {},
};

TEST(ProgramText, MapsEveryCharacterBackToTheSameCharacterOfItsLine) {
  for (const QStringList& lines : kMappedPrograms) {
    const ProgramText program = BuildProgramText(lines);
    const QString& text = program.Text();
    int putIn = 0;
    // Sources must strictly ascend, line first and then column, so no typed character is claimed
    // by two positions and none comes out of order.
    std::optional<SourcePoint> previous;
    for (int p = 0; p < text.size(); ++p) {
      const std::optional<SourcePoint> source = program.SourceOf(p);
      // A position without a source must hold a blank that building put in. The second program has
      // 3 lines and 4 brackets, so 7 such blanks are expected.
      if (!source) {
        EXPECT_EQ(text[p], u' ') << p;
        ++putIn;
        continue;
      }
      const QChar code = lines[source->line][source->column];
      // A CR LF pair became one blank, which stands for the CR.
      EXPECT_TRUE(code == text[p] || (code == u'\r' && text[p] == u' ')) << lines.join(u'|').toStdString() << " at " << p;
      if (previous) {
        EXPECT_TRUE(std::pair(source->line, source->column) > std::pair(previous->line, previous->column)) << p;
      }
      previous = source;
    }
    // One blank for each line and one before each "[".
    EXPECT_EQ(putIn, lines.size() + lines.join(QString()).count(u'[')) << lines.join(u'|').toStdString();
    // The positions just outside the text have no source. With no lines the size is 0, so position
    // 0 is already outside.
    EXPECT_FALSE(program.SourceOf(-1));
    EXPECT_FALSE(program.SourceOf(int(text.size())));
  }
}

// An expected range is a line, its first column and the column after its last. Typed blanks that
// were dropped inside a range still count as covered: "forward 10+5" is 12 characters in the text
// but maps to columns 0 to 14.
TEST(ProgramText, RangesCoverTheTypedCodeLineByLine) {
  struct Row {
    QStringList lines;
    const char* textPart;  // its first occurrence in the program text
    std::vector<SourceRange> expected;
  };
  const Row rows[] = {
      {{"forward 10 + 5"}, "forward 10+5", {{0, 0, 14}}},
      {{"variable x", "x = ( 3 * 4 )"}, "(3*4)", {{1, 4, 13}}},
      {{"variable x", "x = ( 3 * 4 )"}, "x x = (3*4)", {{0, 9, 10}, {1, 0, 13}}},
      // The blank put in before "[" and the line break are no code.
      {{"repeat 4[forward 1]"}, "4 [forward", {{0, 7, 16}}},
      {{"forward", "", "  ", "10"}, "forward   10", {{0, 0, 7}, {3, 0, 2}}},
      {{"a", "[b"}, "  [", {{1, 0, 1}}},
      {{"a", "b"}, " ", {}},
      {{QString::fromUtf8("write \"𝄞\" irəli 5")}, "irəli", {{0, 11, 16}}},
  };
  for (const Row& r : rows) {
    const ProgramText program = BuildProgramText(r.lines);
    // A part that is not found gives -1, and the check below stops before a meaningless range is
    // built from it.
    const int begin = int(program.Text().indexOf(QString::fromUtf8(r.textPart)));
    ASSERT_GE(begin, 0) << r.textPart;
    // The length comes from the decoded string, not from the bytes: "irəli" is 5 units long but 6
    // bytes in UTF-8.
    const TextRange range{begin, begin + int(QString::fromUtf8(r.textPart).size())};
    EXPECT_EQ(program.SourceRanges(range), r.expected) << r.textPart;
  }
  const ProgramText program = BuildProgramText({"forward 1"});
  // A reversed range gives nothing, and one that reaches outside is cut to the text. From -4 to
  // 100 leaves all 10 characters of " forward 1", of which columns 0 to 9 were typed.
  EXPECT_TRUE(program.SourceRanges({5, 3}).empty());
  EXPECT_EQ(program.SourceRanges({-4, 100}), (std::vector<SourceRange>{{0, 0, 9}}));
}

// A file's text built as one: the same text, the same way back to every
// character and the same ranges as its lines built one by one, whatever
// breaks the lines.
TEST(ProgramText, BuiltFromAFileAsFromItsLines) {
  // Mixed breaks matter here: "\n\r\r\n\r" is LF, CR, CR LF, CR, so four breaks, five empty lines
  // and a text of five blanks.
  const char* const files[] = {
      "",
      "\n",
      "\r\n\r\n",
      "\n\r\r\n\r",
      "forward 10 + 5\r\nx = ( 3 * 4 )\r\n\r\n   \r\n  -  5 ) ( 2",
      "repeat 2 [forward 1[right 2]]\rwrite \"a[b]\" + 1\n\t[x\n",
      "irəli 10 \"𝄞 [ə]\" вперед ( 0 - 1 )\r\nyaz \"𝄞\" sağa 5\r",
      "pendown\n\n\nforward 1\r\n\r\n[\r[\n",
  };
  for (const char* raw : files) {
    const QString file = QString::fromUtf8(raw);
    const ProgramText whole = BuildProgramTextOfFile(file);
    const ProgramText byLines = BuildProgramText(SplitProgramLines(file));
    // Unequal texts end the test here, since the loops below use one size for both.
    ASSERT_EQ(whole.Text(), byLines.Text()) << raw;
    const int size = int(whole.Text().size());
    for (int p = -1; p <= size; ++p) EXPECT_EQ(whole.SourceOf(p), byLines.SourceOf(p)) << raw << " at " << p;
    // The end moves in steps of three, so lengths 1, 4, 7 and so on are compared from each begin.
    for (int begin = 0; begin < size; ++begin)
      for (int end = begin + 1; end <= size; end += 3)
        EXPECT_EQ(whole.SourceRanges({begin, end}), byLines.SourceRanges({begin, end})) << raw << " " << begin << "-" << end;
  }
}

// The whole word has to match, letter case aside, and "IRƏLI" is taken as well as "İrəli". The
// glued "forward-10", which normalizing makes of "forward -10", is no command.
TEST(FindCommand, AnySpellingAnyCase) {
  using enum Command;
  const std::pair<const char*, Command> rows[] = {
      {"forward", kForward},     {"FORWARD", kForward},      {"İrəli", kForward},        {"IRƏLI", kForward},
      {"вперед", kForward},      {"ВПЕРЕД", kForward},       {"НАЗАД", kBackward},       {"QƏLƏMİQALDIR", kPenUp},
      {"qələmiqaldır", kPenUp},  {"sağa", kRight},           {"SAĞA", kRight},           {"bağanıgizlə", kHideTurtle},
      {"ПоказатьЧерепашку", kShowTurtle}, {"else", kElse},   {"əkshalda", kElse},        {"ИНАЧЕ", kElse},
      {"musicstop", kMusicStop}, {"gözlə", kWait},           {"жди", kWait},             {"yazınınölçüsü", kTextSize},
      {"", kNotACommand},        {"forwards", kNotACommand}, {"forward-10", kNotACommand}, {"if(x<5)", kNotACommand},
      {"[forward", kNotACommand},
  };
  for (const auto& [word, command] : rows) EXPECT_EQ(FindCommand(QString::fromUtf8(word)), command) << word;
}

// A byte order mark settles the encoding. Without one, valid UTF-8 is read as such, and other
// bytes fall back to a single-byte code page.
TEST(ProgramFile, DecodesByMarkOrContent) {
  const QString letters = QString::fromUtf8("irəli ığşöüç вперед");
  const QByteArray utf8 = letters.toUtf8();
  QByteArray le("\xFF\xFE"), be("\xFE\xFF");
  // The low byte goes first after the mark FF FE, the high byte first after FE FF.
  for (QChar c : letters) {
    le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  EXPECT_EQ(DecodeProgramFile(le), letters);
  EXPECT_EQ(DecodeProgramFile(be), letters);
  EXPECT_EQ(DecodeProgramFile("\xEF\xBB\xBF" + utf8), letters);
  EXPECT_EQ(DecodeProgramFile(utf8), letters);
  // Not UTF-8: the Russian single-byte code page.
  EXPECT_EQ(DecodeProgramFile("\xE2\xEF\xE5\xF0\xE5\xE4 10"), QString::fromUtf8("вперед 10"));
  // An odd byte count leaves the last byte out.
  EXPECT_EQ(DecodeProgramFile(QByteArray("\xFF\xFE" "a\0b", 5)), QStringLiteral("a"));
  EXPECT_EQ(DecodeProgramFile(QByteArray()), QString());
  EXPECT_EQ(DecodeProgramFile(QByteArray("\xFF\xFE", 2)), QString());
}

// Lines number one more than breaks, so a final break leaves an empty last line, and an empty text
// is one empty line, not none.
TEST(ProgramFile, SplitsOnEveryKindOfLineBreak) {
  EXPECT_EQ(SplitProgramLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitProgramLines("a\n"), (QStringList{"a", ""}));
  EXPECT_EQ(SplitProgramLines(""), (QStringList{""}));
  EXPECT_EQ(SplitProgramLines("\r\n\r\n"), (QStringList{"", "", ""}));
}

TEST(ProgramFile, EncodesUtf16WithMarkAndCrLf) {
  EXPECT_EQ(EncodeProgramFile(""), QByteArray("\xFF\xFE", 2));
  // The 24 bytes are 2 for the mark and 2 for each of 11 characters. The length is passed because
  // the data holds zero bytes. The literal is split since a digit after "\0", or the "f" after
  // "\xFE", would be read as part of the escape.
  EXPECT_EQ(EncodeProgramFile("forward 100"), QByteArray("\xFF\xFE" "f\0o\0r\0w\0a\0r\0d\0 \0" "1\0" "0\0" "0\0", 24));
  EXPECT_TRUE(EncodeProgramFile("forward 100\n").endsWith(QByteArray("\r\0\n\0", 4)));
  // A CR LF already in the text is not turned into CR CR LF.
  EXPECT_EQ(EncodeProgramFile("a\nb"), EncodeProgramFile("a\r\nb"));
  const QString text = QString::fromUtf8("irəli 10\nвперед 5\n\nyaz \"ş\"");
  // Lines are compared, not whole texts, because encoding writes CR LF where this text has LF.
  EXPECT_EQ(SplitProgramLines(DecodeProgramFile(EncodeProgramFile(text))), text.split(u'\n'));
}

}  // namespace
}  // namespace telvaro
