/*
 * Feeds short turtle programs to the interpreter and checks what comes out: where the turtle
 * stops, the reports and their order, the failure flag, the drawing and the number of statements
 * executed. An Engine bundles a turtle, a recording host and an interpreter; a test runs text
 * through it and reads the results back from those three. The tests about which code a statement
 * read use the interpreter with their own host, some of them one Step at a time. The turtle keeps
 * its place from one run to the next, so tables that check positions build a new Engine for each
 * row.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include "interpreter/interpreter.h"
#include "support/test_host.h"

namespace telvaro {
namespace {

using testing::Engine;

// In the tables below a formula report goes with a failed run, while the "not written correctly"
// report leaves the failure flag clear and the run goes on.
const QString kBadFormula = QStringLiteral("formula is not written correctly or some variables are not declared in the formula");
const QString kNotWritten = QStringLiteral("is not written correctly");

// The quoted part is the piece of program text the report is about, as the interpreter read it:
// Quoted("abc", kNotWritten) gives • "abc" is not written correctly. The text may be empty, which
// leaves two quotes with nothing between them.
QString Quoted(const QString& text, const QString& message) {
  return QStringLiteral("\u2022 \"") + text + QStringLiteral("\" ") + message;
}
// For reports that name no piece of the program, such as a missing bracket.
QString Alone(const QString& message) { return QStringLiteral("\u2022 ") + message; }

// Where the turtle ends, what is reported and whether the run failed. The
// turtle starts at (400, 300) pointing up; the English UI is used.
struct Case {
  // UTF-8, because command words may be Azerbaijani or Russian. It ends at the first NUL, so
  // programs that contain one need a QString built with an explicit length.
  const char* program;
  // Screen coordinates with y growing downward: "forward 10" from the start ends at (400, 290).
  QPoint end;
  // The complete list in the order reported; an extra or repeated report fails the case.
  QStringList messages;
  // Independent of messages: "abc forward 10" leaves a report but does not fail, since an unknown
  // word ends the reading without an error in a formula or name.
  bool failed;
};

class RunTest : public ::testing::TestWithParam<Case> {};

// One Engine per case, so neither variables nor the turtle's position leak from one program into
// the next.
TEST_P(RunTest, EndsWhereExpected) {
  const Case& c = GetParam();
  Engine e;
  e.Run(QString::fromUtf8(c.program));
  EXPECT_EQ(e.At(), c.end) << c.program;
  EXPECT_EQ(e.host.messages, c.messages) << c.program;
  EXPECT_EQ(e.interpreter.Failed(), c.failed) << c.program;
  // Holds for failed runs as well: an error must not leave the interpreter waiting to go on.
  EXPECT_TRUE(e.interpreter.Halted());
}

// Also the expected end of programs that never move and of those that walk a closed figure, such
// as four sides of 50 with right turns of 90.
const QPoint kHome(400, 300);

// Halves round to the even neighbour: 2.5 moves 2, 3.5 moves 4, and "repeat 2.5" makes 2 passes.
// Conditions compare rounded values too, so 0.4 = 0 holds. A failed formula counts as 0 and its
// statement still runs: "go abc,10" ends at (0, 10). After a closing bracket a formula runs on
// into the next word on the same line, but a new line ends it. Assignment needs the exact case of
// a name while formulas do not: with x = 1 and X = 2, both forwards move 1, ending at 298.
INSTANTIATE_TEST_SUITE_P(
    Statements, RunTest,
    ::testing::Values(
        Case{"FORWARD 10", {400, 290}, {}, false}, Case{"Forward 10", {400, 290}, {}, false},
        Case{"НАЗАД 10", {400, 310}, {}, false}, Case{"İRƏLİ 10 geri 4 вперед 4", {400, 290}, {}, false},
        Case{"forward 10 + 5", {400, 285}, {}, false},
        Case{"forward -10", kHome, {Quoted("forward-10", kNotWritten)}, false},
        Case{"forward 0-10", {400, 310}, {}, false}, Case{"forward (0-10)", {400, 310}, {}, false},
        Case{"forward (0-10) right 90", {400, 310}, {Quoted("(0-10)right", kBadFormula)}, true},
        Case{"forward (0-10)\nright 90\nforward 5", {405, 310}, {}, false},
        Case{"write \"x\" forward 10 + 5", {400, 290}, {Quoted("+", kNotWritten)}, false},
        Case{"forward 2.5", {400, 298}, {}, false}, Case{"forward 3.5", {400, 296}, {}, false},
        Case{"forward", kHome, {Alone("some variables are not written")}, true},
        Case{"forward 10)", {400, 290}, {Quoted("10)", kBadFormula)}, true},
        Case{"forward 10) forward 10", {400, 290}, {Quoted("10)forward", kBadFormula)}, true},
        Case{"abc forward 10", kHome, {Quoted("abc", kNotWritten)}, false},
        Case{"repeat 3 [abc] forward 10", {400, 290},
             {Quoted("abc", kNotWritten), Quoted("abc", kNotWritten), Quoted("abc", kNotWritten)}, false},
        Case{"abc forward 10 x = 5", kHome, {Quoted("abc forward 10 x", "variable is not declared")}, true},
        Case{"forward penup", kHome, {Quoted("penup", kBadFormula)}, true},
        Case{"", kHome, {}, false}, Case{"  \n\t\n ", kHome, {}, false},
        // Readers.
        Case{"repeat 4 [forward 50 right 90]", kHome, {}, false},
        Case{"repeat 2 [repeat 3 [forward 10] right 90]", {430, 270}, {}, false},
        Case{"repeat 4 forward 50 right 90 ]", kHome, {}, false},
        Case{"repeat 4 x [forward 10]", {400, 260}, {}, false},
        Case{"repeat 4 [forward 10", kHome, {Quoted("[forward", kNotWritten)}, false},
        Case{"write \"ab\"xforward 10", {400, 290}, {}, false},
        Case{"write \"abc", kHome, {Quoted("", kBadFormula)}, true},
        Case{"go 100,200", {100, 200}, {}, false}, Case{"go 100, 200", {100, 200}, {}, false},
        Case{"go 50+50,2*100", {100, 200}, {}, false}, Case{"go 100 + 20, 50", {120, 50}, {}, false},
        Case{"go 100 200", {0, 100}, {Quoted("", kBadFormula)}, true},
        Case{"go abc,10", {0, 10}, {Quoted("abc", kBadFormula)}, true},
        // Variables.
        Case{"variable x\nx = 5\nforward x", {400, 295}, {}, false},
        Case{"variable x\nX = 5", kHome, {Quoted("X", "variable is not declared")}, true},
        Case{"variable x\nx = 5\nforward X", {400, 295}, {}, false},
        Case{"variable x\nvariable X\nx = 1\nX = 2\nforward x\nforward X", {400, 298}, {}, false},
        Case{"x = 5", kHome, {Quoted("x", "variable is not declared")}, true},
        Case{"variable x = 5", kHome, {Quoted("", "variable is not declared")}, true},
        Case{"repeat 2 [variable x]", kHome, {Quoted("x", "variable is redeclared")}, true},
        Case{"variable", kHome, {Quoted("", "variable name must begin with a letter")}, true},
        // Repetition and conditions.
        Case{"repeat 0 [forward 10] repeat 0-3 [forward 10] forward 1", {400, 299}, {}, false},
        Case{"repeat 3 [repeat 4 [forward 10 right 90] right 120]", kHome, {}, false},
        Case{"repeat 2.5 [forward 10]", {400, 280}, {}, false},
        Case{"repeat 3.5 [forward 10]", {400, 260}, {}, false},
        Case{"variable x x = 3 if (x < 5) [forward 10] else [backward 10]", {400, 290}, {}, false},
        Case{"variable x x = 3 if (x = 3) [forward 10]", {400, 290}, {}, false},
        Case{"variable x x = 3 if (x <> 3) [forward 10] else [backward 10]", {400, 310}, {}, false},
        Case{"variable x x = 3 if (x <= 3) [forward 10] ", {400, 290}, {}, false},
        Case{"variable x x = 3 if (x >= 4) [forward 10] ", kHome, {}, false},
        Case{"if (0.4 = 0) [forward 10]", {400, 290}, {}, false},
        Case{"variable x x = 4 if (x < (2+3)) [forward 10]", {400, 290}, {}, false},
        Case{"variable x x = 9 if (x < 5) [forward 10] forward 20", {400, 280}, {}, false},
        Case{"variable x x = 3 if x < 5) [forward 10]", kHome,
             {Alone("open bracket is not written"), Quoted("x < 5", kBadFormula)}, true},
        Case{"variable x x = 3 if (x < 5 [forward 10]", kHome, {Alone("close bracket is not written")}, true},
        Case{"variable x x = 3 if (x) [forward 10]", kHome, {Quoted("", kBadFormula)}, true},
        Case{"variable x x = 3 if(x<5) [forward 10]", kHome, {Quoted("if(x<5)", kNotWritten)}, false},
        Case{"if (1 = 2) [forward 10] right 90 else [forward 20]", kHome, {Quoted("else", kNotWritten)}, false},
        Case{"if (1 = 2) [forward 10] ELSE [forward 20]", {400, 280}, {}, false}));

// Assigning to a variable moves it to the end of the order, and the value stored is already
// rounded.
TEST(Interpreter, VariablesKeepTheirOrderAndRoundedValues) {
  Engine e;
  // x = 7/2 stores 4 and y = 2.5 stores 2. The order goes from x, y to y, x, then x, y, then x, y,
  // z, and the last assignment makes it y, z, x. The final 5 is 4+1; had 3.5 been kept, 4.5 would
  // have rounded to 4.
  e.Run("variable x\nvariable y\nx = 7/2\ny = 2.5\nvariable z\nx = x+1");
  ASSERT_FALSE(e.interpreter.Failed());
  std::vector<std::pair<QString, double>> got;
  for (const Variable* v : e.interpreter.Variables().InOrder()) got.emplace_back(v->Name(), v->Value());
  const std::vector<std::pair<QString, double>> want{{"y", 2}, {"z", 0}, {"x", 5}};
  EXPECT_EQ(got, want);
}

// The first character is checked before the remaining ones, and those before the reserved words,
// so a name with several faults gets just the earliest report. Statement and function words such
// as wait, if and sin are accepted, unlike forward or its Azerbaijani counterpart geri.
TEST(Interpreter, DeclarationChecksInOrder) {
  struct Row {
    const char* name;
    const char* message;  // empty: accepted
  };
  const Row rows[] = {
      {"1a", "variable name must begin with a letter"},
      {"_a", "variable name must begin with a letter"},
      {"şəkil", "variable name must begin with a letter"},
      {"a-b", "variable name may contain only letters, digits and the underline symbol"},
      {"ağac", "variable name may contain only letters, digits and the underline symbol"},
      {"forward", "variable name must not be a reserved word"},
      {"Forward", "variable name must not be a reserved word"},
      {"geri", "variable name must not be a reserved word"},
      // Azerbaijani letters are no letters of names, whatever word they spell.
      {"irəli", "variable name may contain only letters, digits and the underline symbol"},
      {"ПЕРЕМЕННАЯ", "variable name must begin with a letter"},
      {"çay", ""},
      {"wait", ""},
      {"if", ""},
      {"sin", ""},
      {"Ü_9", ""},
  };
  for (const Row& r : rows) {
    Engine e;
    const QString name = QString::fromUtf8(r.name);
    e.Run(QStringLiteral("variable ") + name);
    const QString message = QString::fromUtf8(r.message);
    // An accepted name must produce no report at all, hence the empty list rather than a list
    // holding an empty string.
    EXPECT_EQ(e.host.messages, message.isEmpty() ? QStringList{} : QStringList{Quoted(name, message)}) << r.name;
    // A refused declaration must leave nothing behind, or later statements could use the name.
    EXPECT_EQ(e.interpreter.Variables().Size(), message.isEmpty() ? 1u : 0u) << r.name;
  }
}

// A name of 81 characters can be declared and assigned, but a formula that uses it is refused.
TEST(Interpreter, LongNamesAreDeclaredButNotFoundInFormulas) {
  Engine e;
  const QString name(81, u'a');
  // A single arg() call replaces the three %1 markers, so the declaration, the assignment and the
  // formula use the same name.
  e.Run(QStringLiteral("variable %1\n%1 = 5\nforward %1").arg(name));
  // Exactly one report, from forward; the first two lines pass without any, which the stored 5
  // below confirms.
  EXPECT_EQ(e.host.messages, QStringList{Quoted(name, kBadFormula)});
  EXPECT_EQ(e.interpreter.Variables().InOrder().at(0)->Value(), 5);
}

// A variable may be called sin, and once it is declared the formula SIN(30) is reported instead of
// computed, although the case differs.
TEST(Interpreter, FunctionNamedVariableChangesTheFormula) {
  Engine e;
  e.Run("variable sin\nforward SIN(30)");
  EXPECT_EQ(e.host.messages, QStringList{Quoted("SIN(30)", kBadFormula)});
}

// Every report of the catalogue, triggered by a program, in all three UI
// languages: Azerbaijani, Russian, English.
TEST(Interpreter, ReportsInEachLanguage) {
  struct Row {
    const char* program;
    // Indexed by LanguageIndex, so the texts must stay in the order Azerbaijani, Russian, English.
    std::array<const char*, 3> line;
  };
  const Row rows[] = {
      {"forward",
       {"• dəyişənlərdən bəziləri yazılmayıb", "• некоторые переменные не написаны",
        "• some variables are not written"}},
      {"forward 1)",
       {"• \"1)\" formul düzgün yazılmayıb və ya formuldakı bəzi dəyişənlər elan olunmayıb",
        "• \"1)\" формула написана неправильно или некоторые переменные не объявлены в формуле",
        "• \"1)\" formula is not written correctly or some variables are not declared in the formula"}},
      {"forward -10",
       {"• \"forward-10\" düzgün yazılmayıb", "• \"forward-10\" написано неправильно",
        "• \"forward-10\" is not written correctly"}},
      {"variable 1a",
       {"• \"1a\" dəyişən adı hərflə başlamalıdır", "• \"1a\" имя переменной должно начинаться с буквы",
        "• \"1a\" variable name must begin with a letter"}},
      {"variable a%b",
       {"• \"a%b\" dəyişən adında ancaq hərflərdən, rəqəmlərdən və alt cizgi simvolundan istifadə edilməlidir",
        "• \"a%b\" имя переменной должно содержать только латинские буквы, цифры и символ подчеркивания",
        "• \"a%b\" variable name may contain only letters, digits and the underline symbol"}},
      {"variable home",
       {"• \"home\" dəyişən adı ehtiyatda saxlanmış söz ola bilməz",
        "• \"home\" имя переменной не должно быть зарезервированным словом",
        "• \"home\" variable name must not be a reserved word"}},
      {"variable a variable a",
       {"• \"a\" dəyişən təkrar elan olunub", "• \"a\" переменная повторно объявлена", "• \"a\" variable is redeclared"}},
      {"a = 1",
       {"• \"a\" dəyişən elan olunmayıb", "• \"a\" переменная не объявлена", "• \"a\" variable is not declared"}},
      {"music nothing.tlm, 120",
       {"• \"nothing.tlm\" faylı mövcud deyil", "• \"nothing.tlm\" файл не существует",
        "• \"nothing.tlm\" file does not exist"}},
      {"music , 120",
       {"• melodiya adı yazılmayıb", "• название мелодии не написано", "• melody name is not written"}},
      {"if 1 = 1) [forward 1]",
       {"• açılış mötərizəsi yazılmayıb", "• открывающая скобка не написана", "• open bracket is not written"}},
      {"if (1 = 1 [forward 1]",
       {"• qapanış mötərizəsi yazılmayıb", "• закрывающая скобка не написана", "• close bracket is not written"}},
  };
  for (const Row& r : rows) {
    for (const Language language : kLanguages) {
      Engine e;
      e.Run(QString::fromUtf8(r.program), language);
      // Guards first() below, which must not be called on an empty list.
      ASSERT_FALSE(e.host.messages.isEmpty()) << r.program;
      // Compares the first report alone, because a program may cause more: the missing open
      // bracket in "if 1 = 1)" is followed by a report about the formula.
      EXPECT_EQ(e.host.messages.first(), QString::fromUtf8(r.line[LanguageIndex(language)]))
          << r.program << " language " << LanguageIndex(language);
    }
  }
}

// The language is looked up for each report, not fixed when the run starts.
TEST(Interpreter, LanguageIsReadWhenTheMessageIsMade) {
  Engine e;
  e.host.language = Language::English;
  // Switches once one report exists. That is true when the second pass starts its abc, so the
  // first report is in English and the second in Russian.
  e.host.onStatement = [&e] {
    if (e.host.messages.size() == 1) e.host.language = Language::Russian;
  };
  e.interpreter.Run({QStringLiteral("repeat 2 [abc]")});
  EXPECT_EQ(e.host.messages, (QStringList{Quoted("abc", kNotWritten), Quoted("abc", "написано неправильно")}));
}

// The first run fails on a forward without a value and leaves a variable, a report and the failure
// flag; the next run must show none of them.
TEST(Interpreter, NextRunStartsClean) {
  Engine e;
  e.Run("variable x\nx = 1\nforward");
  ASSERT_TRUE(e.interpreter.Failed());
  e.Run("forward 1");
  EXPECT_FALSE(e.interpreter.Failed());
  EXPECT_TRUE(e.host.messages.isEmpty());
  EXPECT_EQ(e.interpreter.Variables().Size(), 0u);
  EXPECT_EQ(e.At(), QPoint(400, 299));  // the turtle carries over
}

// The duration is cut to 16 bits without a sign: 70000 - 65536 = 4464, and -1 becomes 65535. A
// zero wait still reaches the host.
TEST(Interpreter, WaitTakesTheLowSixteenBits) {
  Engine e;
  e.Run("wait 1000 wait 70000 wait 0-1 wait 0");
  EXPECT_EQ(e.host.waits, (std::vector<int>{1000, 4464, 65535, 0}));
}

// Drawings are checked by comparing canvases: one turtle runs the program, another is handed the
// expected text directly.
TEST(Interpreter, WriteReadsQuotedTextAndFormulas) {
  struct Row {
    const char* program;
    // Expected text after reading, which can differ from the source. An open bracket gets a space
    // before it, so "a[b" is drawn as "a [b". In abc"def the first character is dropped as if it
    // were the opening quote. Formulas are drawn rounded, 7/2 as 4 and 5/2 as 2.
    const char* drawn;
  };
  const Row rows[] = {
      {"write \"Hello, world\"", "Hello, world"},
      {"write \"a[b\"", "a [b"},
      {"variable x x = 21 write x*2", "42"},
      {"write 7/2", "4"},
      {"write 5/2", "2"},
      {"write abc\"def", "bc\"def"},
      {"repeat 1 [write \"a]b\"]", "0"},  // the block ends at "]", so the quote is never closed
      {"write \"ab\"xforward 10", "ab"},
  };
  for (const Row& r : rows) {
    Engine program;
    program.Run(QString::fromUtf8(r.program));
    Engine direct;
    direct.turtle.TurtleWrite(QString::fromUtf8(r.drawn));
    EXPECT_TRUE(program.turtle.Canvas() == direct.turtle.Canvas()) << r.program;
    // Without this the row would also pass if both turtles had drawn nothing.
    EXPECT_NE(program.turtle.Canvas(), Engine().turtle.Canvas()) << r.program;
  }
}

// The second run starts from the state the first one left, a hidden turtle with its pen down,
// which is what lets the checks after home show that it was reset.
TEST(Interpreter, TurtleCommandsReachTheTurtle) {
  Engine e;
  e.Run("pendown penwidth 3 pencolor 4 textsize 12 hideturtle");
  EXPECT_TRUE(e.turtle.PenDown());
  EXPECT_EQ(e.turtle.PenWidth(), 3);
  EXPECT_EQ(e.turtle.PenColor(), QColor(255, 0, 0));
  EXPECT_EQ(e.turtle.TextSize(), 12);
  EXPECT_FALSE(e.turtle.Visible());
  e.Run("go 10,10 right 90 home");
  EXPECT_EQ(e.At(), QPoint(400, 300));
  EXPECT_FALSE(e.turtle.PenDown());
  EXPECT_TRUE(e.turtle.Visible());
  // Angles are in radians with y growing downward, so -π/2 points up. The right turn before home
  // had changed it.
  EXPECT_DOUBLE_EQ(e.turtle.Heading(), -M_PI / 2);
  // Records changes of visibility: hideturtle in the first run and the reappearance in the second;
  // the other commands add no entry.
  EXPECT_EQ(e.host.visibility, (std::vector<bool>{false, true}));
}

TEST(Interpreter, StopLetsAtMostOneMoreStatementRun) {
  Engine e;
  // Stays 0 if the callback never reaches its fiftieth statement, which the ASSERT_GT below would
  // catch.
  quint64 executedAtStop = 0;
  // Stop() is called from inside the interpreter's own callback, while a statement is starting.
  // That statement may still finish, which is why the bound below allows one more.
  e.host.onStatement = [&] {
    if (e.host.statementsStarting == 50) {
      executedAtStop = e.interpreter.StatementsExecuted();
      e.interpreter.Stop();
    }
  };
  e.Run("pendown repeat 100000 [forward 1 right 1]");
  EXPECT_TRUE(e.interpreter.Halted());
  EXPECT_FALSE(e.interpreter.Running());
  ASSERT_GT(executedAtStop, 10u);
  EXPECT_LE(e.interpreter.StatementsExecuted(), executedAtStop + 1);
  // Stopping silences the music exactly once, though this program plays none. A run that ends by
  // itself adds no stop, as the musicstop test shows with its count of 1.
  EXPECT_EQ(e.host.music.stops, 1);
}

// Reading or running that called itself once per level could exhaust the call stack at this depth,
// so nesting must not cost stack space.
TEST(Interpreter, DeepNestingRuns) {
  Engine e;
  const int depth = 100000;
  QString program;
  // Each level takes ten characters to open and one to close, and the inner statement takes nine,
  // so 12 per level plus 20 is enough to avoid regrowing the string.
  program.reserve(depth * 12 + 20);
  for (int i = 0; i < depth; ++i) program += QStringLiteral("repeat 1 [");
  program += QStringLiteral("forward 1");
  for (int i = 0; i < depth; ++i) program += u']';
  e.Run(program);
  EXPECT_FALSE(e.interpreter.Failed());
  EXPECT_EQ(e.At(), QPoint(400, 299));
}

// Oversized, malformed and overflowing programs must end with a defined position and flag. The
// texts of their reports are not compared here.
TEST(Interpreter, BadInputEndsQuietly) {
  struct Row {
    // A QString rather than a C string, so that a row can hold NUL characters or a text built to
    // millions of characters.
    QString program;
    QPoint end;
    bool failed;
  };
  // Explicit lengths keep the NULs inside the text. Distances keep their low 32 bits: 2^32+10
  // moves 10, while 2^64 fails. The coordinate 2^31 wraps to -2^31, written as -2147483647 - 1
  // because 2147483648 does not fit an int. Repeats with an empty block must finish at once even
  // with the largest count.
  const Row rows[] = {
      {QString(10 * 1024 * 1024, u'x'), {400, 300}, false},
      {QStringLiteral("forward 1") + QString(1024 * 1024, u'0'), {400, 300}, true},
      {QString::fromUtf8("forward 10\0 forward 1", 22), {400, 289}, false},  // NUL counts as a control character
      {QString::fromUtf8("\0forward\0 10", 13), {400, 300}, false},
      {QStringLiteral("forward 99999999999999999999"), {400, 300}, true},
      {QStringLiteral("forward 1e300 forward 1"), {400, 300}, true},
      {QStringLiteral("forward 2^64"), {400, 300}, true},
      {QStringLiteral("forward 2^32+10"), {400, 290}, false},
      {QStringLiteral("go 0-2^31,2^31"), {-2147483647 - 1, -2147483647 - 1}, false},
      {QStringLiteral("repeat 2147483647 [ ] repeat 2147483647 [] forward 1"), {400, 299}, false},
      {QStringLiteral("[[[[[ ]]]]] ]]] [[["), {400, 300}, false},
      {QStringLiteral("if ((((( [ ] else [ "), {400, 300}, true},
      {QStringLiteral("write \"") + QString(100000, u'a'), {400, 300}, true},
  };
  for (const Row& r : rows) {
    Engine e;
    e.Run(r.program);
    // Cuts the program to 40 characters, since some rows would otherwise print megabytes on
    // failure.
    EXPECT_EQ(e.At(), r.end) << r.program.left(40).toStdString();
    EXPECT_EQ(e.interpreter.Failed(), r.failed) << r.program.left(40).toStdString();
  }
}

// The repeat itself counts toward the limit, and reaching the limit with work left counts as a
// failure. The report quotes no program text.
TEST(Interpreter, StatementLimitEndsTheRunWithAReport) {
  Engine e;
  e.interpreter.SetStatementLimit(10);
  e.Run("repeat 100 [forward 1]");
  EXPECT_TRUE(e.interpreter.Failed());
  EXPECT_EQ(e.At(), QPoint(400, 291));  // the repeat and nine passes
  EXPECT_EQ(e.host.messages, QStringList{Alone("program ran too long and was stopped")});
}

// What each executed statement read, as the code shows it: the pieces of
// its lines joined by " / ".
struct SpanRow {
  const char* program;
  std::vector<std::pair<const char*, const char*>> statements;  // first word, what was read
  // One flag per entry of statements, in the same order: whether that statement caused a report.
  std::vector<bool> reported;
};

// Keeps what the host is told at the start of each statement, so it can be compared with what the
// interpreter says afterwards. The override does not call the base version.
class SpanHost : public testing::TestHost {
 public:
  void StatementStarting(const StatementStart& statement) override {
    words.push_back(statement.word);
    commands.push_back(statement.command);
  }
  // Ranges in the interpreter's own text, not in the source lines; SourceRanges() turns them into
  // lines and columns. Both vectors grow together, so their last entries belong to the same
  // statement.
  std::vector<TextRange> words;
  std::vector<Command> commands;
};

QString CodeOf(const QStringList& lines, const std::vector<SourceRange>& ranges) {
  QStringList pieces;
  for (const SourceRange& r : ranges) pieces.append(lines[r.line].mid(r.columnBegin, r.columnEnd - r.columnBegin));
  return pieces.join(QStringLiteral(" / "));
}

// Runs a row's program statement by statement: each statement's word and
// what it read, as the interpreter keeps them and as the host was told.
void ExpectStatementsRead(const SpanRow& r) {
  SpanHost host;
  Turtle turtle;
  Interpreter interpreter(turtle, host);
  // The ranges index into these lines, so CodeOf() must get the same list that Start() got.
  const QStringList lines = QString::fromUtf8(r.program).split(u'\n');
  interpreter.Start(lines);
  // Nothing has been executed between Start() and the first Step().
  EXPECT_FALSE(interpreter.LastStatement()) << r.program;
  std::vector<std::pair<QString, QString>> got;
  std::vector<bool> reported;
  // Step() also returns true for a statement that fails, so the failing one is still collected;
  // the call after it returns false.
  while (interpreter.Step()) {
    const std::optional<StatementSpan>& last = interpreter.LastStatement();
    // Must come before last is dereferenced. A fatal failure here leaves this helper only, so the
    // caller still goes on to its next row.
    ASSERT_TRUE(last) << r.program;
    ASSERT_FALSE(host.words.empty());
    EXPECT_EQ(last->word, host.words.back()) << r.program;
    EXPECT_EQ(last->command, host.commands.back()) << r.program;
    // The word is the command or the assigned name; read spans from there to the end of its
    // arguments.
    got.emplace_back(CodeOf(lines, interpreter.SourceRanges(last->word)),
                     CodeOf(lines, interpreter.SourceRanges(last->read)));
    reported.push_back(last->reported);
  }
  std::vector<std::pair<QString, QString>> expected;
  for (const auto& [word, read] : r.statements) expected.emplace_back(QString::fromUtf8(word), QString::fromUtf8(read));
  EXPECT_EQ(got, expected) << r.program;
  EXPECT_EQ(reported, r.reported) << r.program;
  // Catches a statement that was announced to the host but never came back from Step().
  EXPECT_EQ(host.words.size(), expected.size()) << r.program;
  // The last statement stays known after the run.
  EXPECT_TRUE(interpreter.LastStatement()) << r.program;
}

TEST(Interpreter, EachStatementTellsWhatItRead) {
  // The span stops before a block: "repeat 2 [ right 90 ]" reads "repeat 2", and the statements
  // inside have spans of their own, one for each pass. Neither the brackets nor else belong to a
  // span. In "forward -10" the word itself covers both parts, because together they form no
  // command.
  const SpanRow rows[] = {
      {"forward 10 + 5", {{"forward", "forward 10 + 5"}}, {false}},
      {"variable x\nx = ( 3 * 4 )\nforward x",
       {{"variable", "variable x"}, {"x", "x = ( 3 * 4 )"}, {"forward", "forward x"}}, {false, false, false}},
      {"repeat 2 [ right 90 ]", {{"repeat", "repeat 2"}, {"right", "right 90"}, {"right", "right 90"}}, {false, false, false}},
      {"if ( 1 < 2 )\n[forward 1] else [backward 1]", {{"if", "if ( 1 < 2 )"}, {"forward", "forward 1"}}, {false, false}},
      {"write \"a [b] if\" go 10 , 20", {{"write", "write \"a [b] if\""}, {"go", "go 10 , 20"}}, {false, false}},
      {"forward\n\n  10", {{"forward", "forward / 10"}}, {false}},
      {"music , 5 forward 1", {{"music", "music , 5"}}, {true}},
      {"penup pendown", {{"penup", "penup"}, {"pendown", "pendown"}}, {false, false}},
      // What could not be taken counts as read; a word that is no command is
      // read alone.
      {"forward 1/0 right 90", {{"forward", "forward 1/0"}}, {true}},
      {"abc forward 10", {{"abc", "abc"}}, {true}},
      {"forward -10", {{"forward -10", "forward -10"}}, {true}},
      {"repeat 2 [abc] forward 1",
       {{"repeat", "repeat 2"}, {"abc", "abc"}, {"abc", "abc"}, {"forward", "forward 1"}}, {false, true, true, false}},
  };
  for (const SpanRow& r : rows) ExpectStatementsRead(r);
}

// Two statements run and the third is never announced. The last statement is cleared, so the
// limit's report cannot be taken for one about "forward 2".
TEST(Interpreter, StatementLimitReportBelongsToNoStatement) {
  SpanHost host;
  Turtle turtle;
  Interpreter interpreter(turtle, host);
  interpreter.SetStatementLimit(2);
  interpreter.Run({QStringLiteral("forward 1 forward 2 forward 3")});
  EXPECT_EQ(host.messages.size(), 1);
  EXPECT_FALSE(interpreter.LastStatement());
  EXPECT_EQ(host.words.size(), 2u);
}

// A block that runs again and again reads alike every pass, though its
// variables choose other paths and formulas that had values fail later.
TEST(Interpreter, RepeatedBlocksReadAlikeEveryPass) {
  struct Row {
    const char* program;
    QPoint end;
    QStringList messages;
    bool failed;
    // Counts executed statements, including variable, repeat, if and the one that fails.
    quint64 statements;
  };
  // First row: three statements of setup, then six passes of an assignment and an if make 15. Two
  // passes add one forward and four add a turn and a forward, giving 25; the four turns walk a
  // square, leaving just the 20 upward. Third row: the count of a repeat is fixed on entry, so
  // "repeat i" makes five passes although its block counts i down to 0.
  const Row rows[] = {
      {"variable i i = 0 repeat 6 [i = i+1 if (i < 3) [forward 10] else [right 90 forward 2]]", {400, 280}, {}, false, 25},
      {"variable n n = 1 repeat 3 [repeat n [forward 1] n = n+1]", {400, 294}, {}, false, 15},
      {"variable i i = 5 repeat 3 [repeat i [forward 1 i = i-1] right 90]", {400, 295}, {}, false, 19},
      {"variable i i = 0 repeat 3 [i = i+10 go i, i*2]", {30, 60}, {}, false, 9},
      {"variable i i = 0 repeat 3 [i = i+1 if (i > 1) [go i*10, i] ]", {30, 3}, {}, false, 11},
      // Formulas without variables: each value goes where its own formula stood.
      {"repeat 2 [if (2.5 > 1) [forward 1] else [forward 10]]", {400, 298}, {}, false, 5},
      {"repeat 2 [go 2, 5]", {2, 5}, {}, false, 3},
      // A formula that fails in a later pass.
      {"variable i i = 3 repeat 5 [forward 10/i i = i-1]", {400, 282}, {Quoted("10/i", kBadFormula)}, true, 10},
      {"variable i i = 2 repeat 3 [go 10 , 20/i i = i-1]", {10, 0}, {Quoted("20/i", kBadFormula)}, true, 8},
      {"variable i i = 2 repeat 4 [if (i > 0) [forward 1] else [forward 1/i] i = i-1]", {400, 298},
       {Quoted("1/i", kBadFormula)}, true, 11},
      // A report of the reading before a formula that fails: made once.
      {"repeat 2 [if 1 = 1) [forward 1]]", kHome, {Alone("open bracket is not written"), Quoted("1 = 1", kBadFormula)},
       true, 2},
      // A flagged formula keeps its value.
      {"variable i i = 1 repeat 3 [forward (i i = i+1]", {400, 299}, {Quoted("(i", kBadFormula)}, true, 4},
      // A mistake in a block that only one pass enters ends that block alone.
      {"variable i i = 0 repeat 4 [i = i+1 if (i = 2) [abc] forward 1]", {400, 296}, {Quoted("abc", kNotWritten)}, false,
       16},
      {"repeat 3 [forward 5 abc forward 7]", {400, 285},
       {Quoted("abc", kNotWritten), Quoted("abc", kNotWritten), Quoted("abc", kNotWritten)}, false, 7},
  };
  for (const Row& r : rows) {
    Engine e;
    e.Run(QString::fromUtf8(r.program));
    EXPECT_EQ(e.At(), r.end) << r.program;
    EXPECT_EQ(e.host.messages, r.messages) << r.program;
    EXPECT_EQ(e.interpreter.Failed(), r.failed) << r.program;
    // Position alone could hide a block that ran too often, for instance one whose steps cancel
    // out.
    EXPECT_EQ(e.interpreter.StatementsExecuted(), r.statements) << r.program;
  }
}

// Past a number of decoded statements the rest of a long block is read
// afresh, in the middle of a pass and again in the next.
TEST(Interpreter, LongRepeatedBlockRunsToItsEnd) {
  Engine e;
  // i is never assigned before the loop and relies on a declared variable starting at 0.
  QString program = QStringLiteral("variable i repeat 2 [");
  for (int i = 0; i < 40000; ++i) program += QStringLiteral("i = i+1 forward 1 ");
  // i is 40000 after the first pass and 80000 after the second, so the condition holds once, at
  // the very end. A lost or doubled statement anywhere would change that.
  e.Run(program + QStringLiteral("if (i > 79999) [backward 5]]"));
  EXPECT_TRUE(e.host.messages.isEmpty());
  // variable and repeat, then two passes of 80000 statements plus the if, then the single
  // backward.
  EXPECT_EQ(e.interpreter.StatementsExecuted(), 2u + 2u * 80001u + 1u);
  EXPECT_EQ(e.At(), QPoint(400, 300 - 80000 + 5));
}

// The formula has to be computed again in each pass: the values are 0, 3 and 6, where a value kept
// from the first pass would draw 0 three times.
TEST(Interpreter, RepeatedWriteDrawsTheValueOfEachPass) {
  Engine repeated;
  repeated.Run("variable i i = 0 repeat 3 [write \"a\" write i*3 i = i+1]");
  Engine straight;
  straight.Run("write \"a\" write 0 write \"a\" write 3 write \"a\" write 6");
  EXPECT_TRUE(repeated.host.messages.isEmpty());
  EXPECT_TRUE(repeated.turtle.Canvas() == straight.turtle.Canvas());
}

// A statement of a repeat's block is decoded once and replayed, one of
// straight text is read afresh every time: each statement here, run in
// three passes of a block and three times in straight text, has to report,
// draw and end alike. Where its reading reports more than once, the
// reports keep the readers' order.
TEST(Interpreter, ReplayedStatementsActAsStatementsReadAfresh) {
  // Each entry is run with i at 1, 2 and 3, so a condition such as i > 1 takes both branches and
  // 10/(2-i) divides by zero in the second pass.
  const char* const statements[] = {
      "write i*3",
      "go i*10, i",
      "if (i > 1) [forward i] else [right i]",
      "write i*(2",                 // flagged: written as 0
      "go (i, i)+0",                // both coordinates flagged
      "if (i > 0 [forward 1]",      // the close bracket is missing
      "if (i > (1 [forward 1]",     // the close bracket is missing, then a flagged formula
      "if (i+(1 > 0) [forward 1]",  // a flagged formula, then the close bracket is fine
      "if i > 0) [forward 1]",      // the open bracket is missing
      "forward 10/(2-i)+0",         // fails in the second pass
      "pencolor i penwidth i*2 textsize i",
  };
  for (const char* statement : statements) {
    const QString s = QString::fromUtf8(statement);
    Engine repeated;
    repeated.Run("variable i i = 1 repeat 3 [" + s + " i = i+1]");
    Engine straight;
    // The spaces around the increment keep it apart from the statement before it and from the next
    // copy.
    straight.Run("variable i i = 1 " + QString(s + " i = i+1 ").repeated(3));
    // Compares whole lists, so the order of the reports within one statement counts too.
    EXPECT_EQ(repeated.host.messages, straight.host.messages) << statement;
    EXPECT_EQ(repeated.At(), straight.At()) << statement;
    EXPECT_EQ(repeated.interpreter.Failed(), straight.interpreter.Failed()) << statement;
    // The repeat is one statement more.
    EXPECT_EQ(repeated.interpreter.StatementsExecuted(), straight.interpreter.StatementsExecuted() + 1) << statement;
    // The check that sees what write drew; a wrong value there would change neither position nor
    // reports.
    EXPECT_TRUE(repeated.turtle.Canvas() == straight.turtle.Canvas()) << statement;
  }
}

// The limit has to hold among replayed statements too. The six are variable, i = 0, repeat, i = 1,
// forward 1 and i = 2, so the turtle has moved just 1.
TEST(Interpreter, StatementLimitStopsARepeatedBlockMidPass) {
  SpanHost host;
  Turtle turtle;
  Interpreter interpreter(turtle, host);
  interpreter.SetStatementLimit(6);
  interpreter.Run({QStringLiteral("variable i i = 0 repeat 10 [i = i+1 forward i]")});
  EXPECT_EQ(host.messages, QStringList{Alone("program ran too long and was stopped")});
  EXPECT_EQ(interpreter.StatementsExecuted(), 6u);
  EXPECT_EQ(turtle.TurtlePoint(), QPoint(400, 299));  // the second pass stopped before its forward
  EXPECT_FALSE(interpreter.LastStatement());
  EXPECT_TRUE(interpreter.Failed());
}

TEST(Interpreter, RepeatedStatementsTellWhatTheyReadEveryPass) {
  // Later passes must point at the same source as the first, even across lines. In the first row i
  // is 1 and then 2, so the passes take different branches. In the last, 1/i works once and then
  // divides by zero, and the failing statement still tells its full text.
  const SpanRow rows[] = {
      {"variable i\nrepeat 2 [ i = i + 1\nif ( i = 2 ) [ go i , 2 ] else [ forward\ni ] ]",
       {{"variable", "variable i"},
        {"repeat", "repeat 2"},
        {"i", "i = i + 1"},
        {"if", "if ( i = 2 )"},
        {"forward", "forward / i"},
        {"i", "i = i + 1"},
        {"if", "if ( i = 2 )"},
        {"go", "go i , 2"}},
       {false, false, false, false, false, false, false, false}},
      {"variable i\nrepeat 2 [ forward 1/i\ni = 1 ]",
       {{"variable", "variable i"}, {"repeat", "repeat 2"}, {"forward", "forward 1/i"}},
       {false, false, true}},
      {"variable i\ni = 1\nrepeat 2 [ forward 1/i\ni = 0 ]",
       {{"variable", "variable i"},
        {"i", "i = 1"},
        {"repeat", "repeat 2"},
        {"forward", "forward 1/i"},
        {"i", "i = 0"},
        {"forward", "forward 1/i"}},
       {false, false, false, false, false, true}},
  };
  for (const SpanRow& r : rows) ExpectStatementsRead(r);
}

// Gives the music commands a temporary folder with three known melody files.
class MusicCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test body from running, so no test searches a folder
    // that was not made.
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"a.tlm", "Melodiya1.tlm", "my song.tlm"}) {
      QFile f(folder.filePath(QString::fromUtf8(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // The tests look at paths and tempos, not at these notes. The file is closed when f goes out
      // of scope at the end of each pass.
      f.write("60r4");
    }
    e.host.music.folder_ = folder.path();
  }
  // Declared before the Engine, so it is destroyed after it: the directory is removed once the
  // engine is gone.
  QTemporaryDir folder;
  Engine e;
};

// The name runs up to the comma, so it may contain a space, and a space before the comma does not
// matter. The tempo is a formula: 2*60 gives 120.
TEST_F(MusicCommand, FindsTheFileAndPassesTheTempo) {
  e.Run("music a.tlm, 120 forward 1 music my song.tlm, 90 music a.tlm , 2*60");
  EXPECT_TRUE(e.host.messages.isEmpty());
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(e.host.music.played.size(), 3u);
  EXPECT_EQ(e.host.music.played[0].path, folder.filePath("a.tlm"));
  EXPECT_EQ(e.host.music.played[0].tempo, 120);
  EXPECT_EQ(e.host.music.played[1].path, folder.filePath("my song.tlm"));
  EXPECT_EQ(e.host.music.played[1].tempo, 90);
  EXPECT_EQ(e.host.music.played[2].tempo, 120);
  // The forward between two music commands ran, so starting a melody does not end the program.
  EXPECT_EQ(e.At(), QPoint(400, 299));
}

// Melodiya1 is not found without its extension although Melodiya1.tlm exists. Without a comma
// close by, the name swallows what follows: "a.tlm 100 go 1" is taken as one name, up to the comma
// of go. With no comma at all there are two reports, one for the text and one for the missing
// name.
TEST_F(MusicCommand, ReportsMissingNamesAndFiles) {
  struct Row {
    const char* program;
    QStringList messages;
  };
  const Row rows[] = {
      {"music Melodiya1, 120", {Quoted("Melodiya1", "file does not exist")}},
      {"music , 120", {Alone("melody name is not written")}},
      {"music abc", {Quoted("abc", kBadFormula), Alone("melody name is not written")}},
      {"music a.tlm 100 go 1,2", {Quoted("a.tlm 100 go 1", "file does not exist")}},
      {"music ../a.tlm, 120", {Quoted("../a.tlm", "file does not exist")}},
      {"music /etc/passwd, 120 write \"\"", {Quoted("/etc/passwd", "file does not exist")}},
  };
  for (const Row& r : rows) {
    // The rows share the fixture's Engine, which works because a new run clears the earlier
    // reports and failure flag.
    e.Run(QString::fromUtf8(r.program));
    EXPECT_EQ(e.host.messages, r.messages) << r.program;
    EXPECT_TRUE(e.interpreter.Failed()) << r.program;
  }
  // Checked after the loop, so it covers the whole table: none of these programs may start a
  // melody.
  EXPECT_TRUE(e.host.music.played.empty());
}

// musicstop takes no argument and leaves the run going, so the forward after it still moves the
// turtle.
TEST_F(MusicCommand, MusicStopStopsAndGoesOn) {
  e.Run("musicstop forward 5");
  EXPECT_EQ(e.host.music.stops, 1);
  EXPECT_TRUE(e.host.messages.isEmpty());
  EXPECT_EQ(e.At(), QPoint(400, 295));
}

}  // namespace
}  // namespace telvaro
