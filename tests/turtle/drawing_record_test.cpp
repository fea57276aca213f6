// The record of a run against the canvas the run drew: rebuilt to any
// statement it is the canvas of the same run stopped there, and what it says
// about the turtle, the statements and the lines is what the run did.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include "interpreter/interpreter.h"
#include "support/test_host.h"
#include "turtle/drawing_record.h"
#include "turtle/drawing_replay.h"
#include "turtle/turtle.h"
#include "recorded_program.h"

namespace telvaro {
namespace {

using testing::Engine;

using Program = testing::RecordedProgram;

const Program kPrograms[] = {
    {"lines", "", "pendown forward 100 right 90 forward 50 left 45 backward 30 right 1 forward 7"},
    {"text", "", "write \"Salam\" forward 20 textsize 20 pendown write \"Привет, ə\" right 90 forward 40 write \"x\""},
    {"clean", "", "pendown forward 50 clean right 90 forward 30 clean forward 10 right 90 forward 20"},
    {"pens", "",
     "pendown pencolor 4 penwidth 5 forward 80 right 120 pencolor 2 penwidth 0 forward 80 penwidth 12 right 120 "
     "forward 80 pencolor 14 penwidth 1 left 30 forward 60"},
    {"hidden turtle", "", "hideturtle pendown forward 30 showturtle right 45 forward 20 hideturtle home forward 10"},
    {"go and the edges", "", "pendown go 10, 10 go 1990, 1990 penup go 500, 500 pendown go -5000, 300 go 1999, -3"},
    {"repeat and if", "",
     "variable i i = 0 pendown repeat 6 [if (i < 3) [forward 20] else [penwidth 3 forward 10] right 60 i = i + 1]"},
    {"fails half way", "", "pendown forward 40 right 90 forward 40 forward x forward 40"},
    // Headings far from upright, and turns back, each replayed from its
    // degrees.
    {"turns", "",
     "pendown right 1000000 forward 30 left -45 forward 30 left 2000000000 right 7 forward 20 "
     "repeat 9 [right 33 forward 9 left 1 forward 3]"},
    {"over an earlier run", "pendown pencolor 1 penwidth 4 forward 90 right 30 write \"a\"",
     "forward 30 penup backward 200 pendown left 90 forward 25 clean forward 5"},
};

// The canvas and the turtle after a run of `program` stopped after `limit`
// statements (all of them for 0).
struct Stopped {
  QImage canvas;
  TurtleState state;
  long double pictureAngle;
};
Stopped RunStopped(const Program& program, quint64 limit) {
  Engine e;
  if (*program.before) e.Run(QString::fromUtf8(program.before));
  e.interpreter.SetStatementLimit(limit);
  if (limit > 0) e.Run(QString::fromUtf8(program.code));
  return {e.turtle.Canvas().copy(), e.turtle.State(), e.turtle.PictureAngle()};
}

class RecordOfProgram : public ::testing::TestWithParam<Program> {};

TEST_P(RecordOfProgram, RebuildsTheCanvasOfTheRunStoppedAtEveryStatement) {
  const Program& program = GetParam();
  Engine e;
  testing::RunOverItsStart(e, program);
  const DrawingRecord& record = e.turtle.Record();
  const quint64 statements = record.Statements();
  ASSERT_EQ(statements, e.interpreter.StatementsExecuted());
  ASSERT_GT(statements, 2u);

  EXPECT_TRUE(RebuildCanvas(record) == e.turtle.Canvas()) << program.name;
  EXPECT_EQ(record.StateAfter(DrawingRecord::kAll), e.turtle.State()) << program.name;

  // Onward statement by statement through one replay, which draws only what
  // each statement added.
  DrawingReplay replay(record);
  for (quint64 k = 0; k <= statements; ++k) {
    const Stopped expected = RunStopped(program, k);
    replay.ShowAfter(k);
    EXPECT_TRUE(replay.Replayed().Canvas() == expected.canvas) << program.name << " after " << k;
    EXPECT_EQ(replay.Replayed().State(), expected.state) << program.name << " after " << k;
    EXPECT_EQ(replay.Replayed().PictureAngle(), expected.pictureAngle) << program.name << " after " << k;
    EXPECT_EQ(record.StateAfter(k), expected.state) << program.name << " after " << k;
  }
  // Back to the middle: the replay starts again from the record's start.
  const quint64 middle = statements / 2;
  replay.ShowAfter(middle);
  EXPECT_TRUE(replay.Replayed().Canvas() == RunStopped(program, middle).canvas) << program.name;
}

INSTANTIATE_TEST_SUITE_P(Programs, RecordOfProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           QString name = QString::fromUtf8(info.param.name);
                           name.replace(u' ', u'_');
                           return name.toStdString();
                         });

// The changes of "pendown repeat 4 [forward 100 right 90] pencolor 4 forward
// 50" from the home point (400, 300).
struct Square {
  Square() {
    e.Run(QStringLiteral("pendown repeat 4 [forward 100 right 90] pencolor 4 forward 50"));
    const QString text = e.interpreter.Program().Text();
    forward100 = int(text.indexOf(u"forward 100"));
    forward50 = int(text.indexOf(u"forward 50"));
  }
  Engine e;
  int forward100 = 0;
  int forward50 = 0;
};

TEST(DrawingRecord, PicksTheTopmostLineNearAPoint) {
  Square s;
  const DrawingRecord& record = s.e.turtle.Record();
  // The red line runs up from (400, 300) over the square's first side.
  const std::optional<StatementMark> onRed = record.PickAt(QPoint(402, 280));
  ASSERT_TRUE(onRed);
  EXPECT_EQ(onRed->position, s.forward50);
  EXPECT_EQ(onRed->statement, record.Statements());
  // Before the red line was drawn the same point picks the first side.
  const std::optional<StatementMark> earlier = record.PickAt(QPoint(402, 280), record.Statements() - 1);
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier->position, s.forward100);
  EXPECT_EQ(earlier->statement, 3u);  // pendown, repeat, forward 100
  // The top side, 3 pixels off it and 4 pixels off it.
  EXPECT_EQ(record.PickAt(QPoint(450, 197)).value_or(StatementMark{}).position, s.forward100);
  EXPECT_FALSE(record.PickAt(QPoint(450, 196)));
  EXPECT_FALSE(record.PickAt(QPoint(450, 250)));
}

TEST(DrawingRecord, PickingCountsPenWidthsTextsAndCleans) {
  Engine e;
  e.Run(QStringLiteral("pendown penwidth 10 forward 100 clean right 90 forward 50 penup go 100, 100 write \"Salam\""));
  const DrawingRecord& record = e.turtle.Record();
  const QString text = e.interpreter.Program().Text();
  // The wide line was cleaned away; the line after the clean is 10 wide.
  EXPECT_FALSE(record.PickAt(QPoint(400, 250)));
  EXPECT_EQ(record.PickAt(QPoint(420, 192)).value_or(StatementMark{}).position, text.lastIndexOf(u"forward"));
  EXPECT_FALSE(record.PickAt(QPoint(420, 200 - 5 - kPickTolerance - 1)));
  // The text from (102, 102) on.
  EXPECT_EQ(record.PickAt(QPoint(110, 108)).value_or(StatementMark{}).position, text.indexOf(u"write"));
  EXPECT_FALSE(record.PickAt(QPoint(95, 95)));
}

TEST(DrawingRecord, DrawnByAStatementGivesEveryPassOfARepeat) {
  Square s;
  const DrawingRecord& record = s.e.turtle.Record();
  const DrawingRecord::Drawn sides = record.DrawnBy(s.forward100);
  ASSERT_EQ(sides.lines.size(), 4u);
  const QPoint corners[] = {{400, 300}, {400, 200}, {500, 200}, {500, 300}, {400, 300}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sides.lines[i].from, corners[i]);
    EXPECT_EQ(sides.lines[i].to, corners[i + 1]);
    EXPECT_EQ(sides.lines[i].penColor, QColor(Qt::black).rgba());
  }
  EXPECT_EQ(sides.lines[3].mark.statement, 9u);
  const DrawingRecord::Drawn red = record.DrawnBy(s.forward50);
  ASSERT_EQ(red.lines.size(), 1u);
  EXPECT_EQ(red.lines[0].penColor, QColor(Qt::red).rgba());
  // Up to the second pass only its first two sides stood.
  EXPECT_EQ(record.DrawnBy(s.forward100, 5).lines.size(), 2u);
  EXPECT_TRUE(record.DrawnBy(s.forward100 + 1).lines.empty());
}

TEST(DrawingRecord, ANewRunStartsANewRecordAndResetDiscardsIt) {
  Square s;
  s.e.Run(QStringLiteral("right 90"));
  const DrawingRecord& record = s.e.turtle.Record();
  EXPECT_EQ(record.Statements(), 1u);
  EXPECT_EQ(record.Size(), 1u);
  EXPECT_FALSE(record.BaseCanvas().isNull());
  EXPECT_TRUE(record.BaseCanvas() == RebuildCanvas(record, 0));
  s.e.turtle.ResetCanvas();
  EXPECT_FALSE(record.Recording());
  EXPECT_EQ(record.Size(), 0u);
}

TEST(DrawingRecord, CountsStatementStepsLargerThanAChangeHolds) {
  Engine e;
  const DrawingRecord& record = e.turtle.Record();
  e.turtle.StartRecord();
  const quint64 steps[] = {1, quint64(1) << 28, (quint64(1) << 28) - 1, quint64(1) << 40, 3};
  quint64 statement = 0;
  e.turtle.SetPenDown(true);
  for (quint64 step : steps) {
    statement += step;
    e.turtle.RecordStatement(statement, int(step % 1000));
    e.turtle.Forward(1);
  }
  DrawingRecord::Walker walker(record);
  statement = 0;
  walker.Next();  // pendown
  for (quint64 step : steps) {
    statement += step;
    ASSERT_FALSE(walker.AtEnd());
    EXPECT_EQ(walker.NextStatement(), statement);
    const DrawingRecord::Change& c = walker.Next();
    EXPECT_EQ(c.kind, DrawingRecord::Kind::kLine);
    EXPECT_EQ(c.mark, (StatementMark{statement, int(step % 1000)}));
  }
  EXPECT_TRUE(walker.AtEnd());
}

// Changes of different sizes fill the record's blocks unevenly: reading
// across from one block to the next must neither lose nor invent a change.
TEST(DrawingRecord, ReadsOnAcrossItsBlocks) {
  const Program program{"across", "", "pendown repeat 160000 [forward 1 right 1] write \"end\" forward 5"};
  Engine e;
  e.Run(QString::fromUtf8(program.code));
  const DrawingRecord& record = e.turtle.Record();
  ASSERT_GT(record.MemoryBytes(), std::size_t(2) << 20);
  EXPECT_TRUE(RebuildCanvas(record) == e.turtle.Canvas());
  EXPECT_EQ(record.StateAfter(DrawingRecord::kAll), e.turtle.State());
  std::size_t lines = 0;
  std::size_t lastIndex = 0;
  for (DrawingRecord::Walker walker(record); !walker.AtEnd();) {
    const std::size_t index = walker.Index();
    EXPECT_TRUE(index > lastIndex || lines == 0);
    lastIndex = index;
    lines += walker.Next().kind == DrawingRecord::Kind::kLine;
  }
  EXPECT_EQ(lines, 160001u);
  // The first block ends among these statements (a line takes four words
  // and a turn three).
  for (quint64 k = 149790; k <= 149805; ++k) EXPECT_EQ(record.StateAfter(k), RunStopped(program, k).state) << k;
}

TEST(DrawingRecord, StopsAtItsLimitAndKeepsTheEarliestChanges) {
  Engine e;
  const DrawingRecord& record = e.turtle.Record();
  e.turtle.StartRecord();
  quint64 statement = 0;
  while (record.Size() < kRecordEntryLimit - 1) {
    e.turtle.RecordStatement(++statement, 0);
    e.turtle.TurnRight(1);
  }
  EXPECT_FALSE(record.Full());
  // The limit falls inside this statement: its line is kept, its turn and
  // everything after it are not.
  const quint64 cut = ++statement;
  e.turtle.RecordStatement(cut, 7);
  e.turtle.TurtleGo(10, 20);
  e.turtle.TurnRight(1);
  e.turtle.RecordStatement(++statement, 0);
  e.turtle.TurtleGo(30, 40);
  EXPECT_TRUE(record.Full());
  EXPECT_EQ(record.Size(), kRecordEntryLimit);
  EXPECT_EQ(record.Statements(), statement);
  EXPECT_EQ(record.CompleteThrough(), cut - 1);
  EXPECT_LE(record.MemoryBytes(), kRecordEntryLimit * 16 + (std::size_t(1) << 20));
  const TurtleState last = record.StateAfter(DrawingRecord::kAll);
  EXPECT_EQ(last.point, QPoint(10, 20));
  EXPECT_EQ(last.heading, record.StateAfter(cut - 1).heading);
}

TEST(DrawingRecord, KeepsABoundedAmountOfWrittenText) {
  // Long texts a few times, and short ones many times (too small to draw,
  // which costs time, but recorded all the same).
  const QString programs[] = {QStringLiteral("repeat 300 [write \"%1\" forward 1]").arg(QString(60000, u'x')),
                              QStringLiteral("textsize 0 repeat 1000000 [write \"ab\"]")};
  for (const QString& program : programs) {
    Engine e;
    e.Run(program);
    const DrawingRecord& record = e.turtle.Record();
    EXPECT_TRUE(e.host.messages.isEmpty());
    EXPECT_TRUE(record.Full());
    EXPECT_EQ(record.Statements(), e.interpreter.StatementsExecuted());
    EXPECT_LT(record.CompleteThrough(), record.Statements());
    EXPECT_LE(record.MemoryBytes(), kRecordTextBytes + (std::size_t(2) << 20));
  }
}

}  // namespace
}  // namespace telvaro
