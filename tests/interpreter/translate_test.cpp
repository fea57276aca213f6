#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <set>

#include "interpreter/interpreter.h"
#include "interpreter/translate.h"
#include "support/test_host.h"

namespace telvaro {
namespace {

QStringList Lines(const char* program) { return QString::fromUtf8(program).split(u'\n'); }

// A program and its translations into Azerbaijani, Russian and English.
struct TranslationRow {
  const char* program;
  std::array<const char*, kLanguageCount> translated;
};

// The scan finds each statement as far as the run reads it: every statement
// a run executes is among the scan's, with the same extent, and statements
// in blocks no run reaches are found too.
TEST(FindStatementReads, AgreeWithTheStatementsARunReads) {
  const struct {
    const char* program;
    std::vector<const char*> unreached;  // statements no run of it executes
  } rows[] = {
      {"pendown repeat 4 [forward 100 right 90] pencolor 4 forward 50", {}},
      {"variable x\nx = 3 * 4\nrepeat x [ forward x/2\n  right 30 ]", {}},
      {"if ( 1 < 2 )\n[forward 1] else [backward 1 left 5]", {"backward 1", "left 5"}},
      {"write \"a [b] if\" go 10 , 20 repeat 0 [clean home]", {"clean", "home"}},
      {"forward\n\n  10 penwidth 3+ 4  forward 1/0 right 90", {"right 90"}},
      // A word that is no command ends its text for the scan as for a run.
      {"abc forward 10", {}},
      {"repeat 2 [repeat 3 [forward 1] right 120] textsize 12", {}},
  };
  for (const auto& row : rows) {
    testing::Engine engine;
    const QStringList lines = QString::fromUtf8(row.program).split(u'\n');
    engine.interpreter.Start(lines);
    std::vector<TextRange> run;
    while (engine.interpreter.Step()) run.push_back(engine.interpreter.LastStatement()->read);
    const ProgramText& program = engine.interpreter.Program();
    const std::vector<TextRange> found = FindStatementReads(program);
    ASSERT_TRUE(std::is_sorted(found.begin(), found.end(),
                               [](TextRange a, TextRange b) { return a.begin <= b.begin; }))
        << row.program;
    for (const TextRange read : run)
      EXPECT_NE(std::find(found.begin(), found.end(), read), found.end())
          << row.program << ": " << program.Text().mid(read.begin, read.end - read.begin).toStdString();
    QStringList others;
    for (const TextRange read : found)
      if (std::find(run.begin(), run.end(), read) == run.end())
        others.append(program.Text().mid(read.begin, read.end - read.begin));
    QStringList unreached;
    for (const char* statement : row.unreached) unreached.append(QString::fromUtf8(statement));
    EXPECT_EQ(others, unreached) << row.program;
  }
}

TEST(TranslateProgram, RewritesCommandWordsAndNothingElse) {
  const TranslationRow rows[] = {
      {"forward 10 right 90", {"irəli 10 sağa 90", "вперед 10 направо 90", "forward 10 right 90"}},
      // Mixed spellings and letter cases.
      {"İRƏLİ 10 Направо 90 penUP  gözlə 5",
       {"İRƏLİ 10 Sağa 90 qələmiqaldır  gözlə 5", "ВПЕРЕД 10 Направо 90 пероподними  жди 5",
        "FORWARD 10 Right 90 penup  wait 5"}},
      {"Hideturtle HIDETURTLE ShowTurtle Home",
       {"Bağanıgizlə BAĞANIGİZLƏ Bağanıgöstər İlkinvəziyyət", "Скрытьчерепашку СКРЫТЬЧЕРЕПАШКУ Показатьчерепашку Домой",
        "Hideturtle HIDETURTLE Showturtle Home"}},
      // Blocks, also on several lines, also ones no run executes.
      {"repeat 2 [\n  forward 10\n    right 90\n]\nrepeat 0 [clean]",
       {"təkrarla 2 [\n  irəli 10\n    sağa 90\n]\ntəkrarla 0 [sil]",
        "повтори 2 [\n  вперед 10\n    направо 90\n]\nповтори 0 [очистить]",
        "repeat 2 [\n  forward 10\n    right 90\n]\nrepeat 0 [clean]"}},
      {"repeat 2 [right 90]forward 10",
       {"təkrarla 2 [sağa 90]irəli 10", "повтори 2 [направо 90]вперед 10", "repeat 2 [right 90]forward 10"}},
      // Both branches, the else in any case, comparisons with <=.
      {"əgər (1 <= 2) [если (2 <= 3) [if (3 <= 4) [irəli 1]]] ELSE [назад 1]",
       {"əgər (1 <= 2) [əgər (2 <= 3) [əgər (3 <= 4) [irəli 1]]] ƏKSHALDA [geri 1]",
        "если (1 <= 2) [если (2 <= 3) [если (3 <= 4) [вперед 1]]] ИНАЧЕ [назад 1]",
        "if (1 <= 2) [if (2 <= 3) [if (3 <= 4) [forward 1]]] ELSE [backward 1]"}},
      {"if (1 = 2) [forward 1]\nelse\n[left 5]",
       {"əgər (1 = 2) [irəli 1]\nəkshalda\n[sola 5]", "если (1 = 2) [вперед 1]\nиначе\n[налево 5]",
        "if (1 = 2) [forward 1]\nelse\n[left 5]"}},
      // Quoted text, names and formulas keep command spellings as they are.
      {"write \"forward [if] else\" forward 5",
       {"yaz \"forward [if] else\" irəli 5", "пиши \"forward [if] else\" вперед 5",
        "write \"forward [if] else\" forward 5"}},
      // A variable named wait; a statement cannot begin with its name.
      {"variable wait\nforward wait\nwait = 5",
       {"dəyişən wait\nirəli wait\ngözlə = 5", "переменная wait\nвперед wait\nжди = 5",
        "variable wait\nforward wait\nwait = 5"}},
      {"variable ifforward\nifforward = 2 * 3\nsola ifforward",
       {"dəyişən ifforward\nifforward = 2 * 3\nsola ifforward",
        "переменная ifforward\nifforward = 2 * 3\nналево ifforward",
        "variable ifforward\nifforward = 2 * 3\nleft ifforward"}},
      {"abc forward 10 x = 5", {"abc forward 10 x = 5", "abc forward 10 x = 5", "abc forward 10 x = 5"}},
      {"music forward.tlm, 120 musicstop go 10 + 5 , 20",
       {"musiqi forward.tlm, 120 musiqidur get 10 + 5 , 20", "музыка forward.tlm, 120 музыкаостанови иди 10 + 5 , 20",
        "music forward.tlm, 120 musicstop go 10 + 5 , 20"}},
      {"textsize 12 pencolor 3 penwidth 2 pendown",
       {"yazınınölçüsü 12 qələminrəngi 3 qələmineni 2 qələmiendir",
        "размертекста 12 цветпера 3 толщинапера 2 пероопусти", "textsize 12 pencolor 3 penwidth 2 pendown"}},
  };
  for (const TranslationRow& r : rows) {
    for (const Language language : kLanguages) {
      EXPECT_EQ(TranslateProgram(Lines(r.program), language), Lines(r.translated[LanguageIndex(language)]))
          << r.program << " into language " << LanguageIndex(language);
    }
  }
}

// Words that look like commands but that no run reads as one.
TEST(TranslateProgram, LeavesGluedAndUnreachedWordsAlone) {
  const std::pair<const char*, const char*> rows[] = {
      {"forward -10", "forward -10"},            // one word forward-10, reported
      {"forward\t10", "forward\t10"},            // a tab belongs to the word
      {"forward ( 0 - 10 ) right 90", "вперед ( 0 - 10 ) right 90"},  // the formula (0-10)right
      {"forward 10) forward 10", "вперед 10) forward 10"},            // the formula 10)forward
      {"if(x<5) [forward 1]", "if(x<5) [forward 1]"},  // reported, and the rest of the text is skipped
      {"forward penup", "вперед penup"},                 // the formula penup
      {"go 1,right", "иди 1,right"},                     // the second coordinate
      {"music a.tlm 100 go 1,2", "музыка a.tlm 100 go 1,2"},  // the melody name runs to the comma
      {"repeat 4 [forward 10", "повтори 4 [forward 10"},       // no block: [forward is a word
      {"variable forward", "переменная forward"},              // a name
      // An else after another statement is a word that is no command, and
      // the rest of its text is skipped.
      {"if (1 = 2) [x] right 90 else [forward 20]", "если (1 = 2) [x] направо 90 else [forward 20]"},
  };
  for (const auto& [program, russian] : rows)
    EXPECT_EQ(TranslateProgram(Lines(program), Language::Russian), Lines(russian)) << program;
}

TEST(TranslateProgram, FindsWordsWhereTheLinesHaveThem) {
  const QStringList lines{QString::fromUtf8("  write \"𝄞 [x]\"  Irəli 1"), QStringLiteral("x = ( 1 + 2 )"),
                          QStringLiteral("if (x < 3)"), QStringLiteral("[ back 1 ] else [right 1]")};
  using enum Command;
  const std::vector<CommandWord> expected{{0, 2, 5, kWrite}, {0, 18, 5, kForward}, {2, 0, 2, kIf}, {3, 11, 4, kElse},
                                          {3, 17, 5, kRight}};
  EXPECT_EQ(FindCommandWords(lines), expected);
}

TEST(TranslationEdits, KeepEveryKindOfLineBreak) {
  const QString text = QString::fromUtf8("forward 1\r\nвперед 2\rright 3\n\nIRƏLI 4\r\n");
  const std::vector<TextEdit> edits = TranslationEdits(text, Language::English);
  const std::vector<TextEdit> expected{{11, 6, "forward"}, {29, 5, "FORWARD"}};
  EXPECT_EQ(edits, expected);
  EXPECT_EQ(ApplyEdits(text, edits), QStringLiteral("forward 1\r\nforward 2\rright 3\n\nFORWARD 4\r\n"));
  EXPECT_TRUE(TranslationEdits(QString(), Language::English).empty());
}

TEST(SpellLike, FollowsTheLetterCaseOfTheWordReplaced) {
  struct Row {
    const char* original;
    Command command;
    Language target;
    const char* spelled;
  };
  using enum Command;
  const Row rows[] = {
      {"forward", kForward, Language::Azerbaijani, "irəli"},
      {"Forward", kForward, Language::Azerbaijani, "İrəli"},
      {"FORWARD", kForward, Language::Azerbaijani, "İRƏLİ"},
      {"fOrWaRd", kForward, Language::Azerbaijani, "irəli"},
      {"FORward", kForward, Language::Russian, "Вперед"},
      {"İLKİNVƏZİYYƏT", kHome, Language::English, "HOME"},
      {"Ilkinvəziyyət", kHome, Language::Russian, "Домой"},
      {"ПЕРОПОДНИМИ", kPenUp, Language::Azerbaijani, "QƏLƏMİQALDIR"},
      {"HIDETURTLE", kHideTurtle, Language::Azerbaijani, "BAĞANIGİZLƏ"},
      {"Wait", kWait, Language::English, "Wait"},
      {"IF", kIf, Language::English, "IF"},
      {"жди", kWait, Language::Azerbaijani, "gözlə"},
  };
  for (const Row& r : rows) {
    const QString spelled = SpellLike(QString::fromUtf8(r.original), r.command, r.target);
    EXPECT_EQ(spelled, QString::fromUtf8(r.spelled)) << r.original;
    EXPECT_EQ(FindCommand(spelled), r.command) << r.original;
  }
}

// Random programs of every statement form, with command words in random
// spellings and letter cases, lines broken anywhere. A command statement is
// a row of the command table, its word followed by something for each
// argument the row lists; besides those there are assignments and words
// glued to their neighbours.
class ProgramGenerator {
 public:
  explicit ProgramGenerator(unsigned seed) : random_(seed) {}

  QString Program() {
    QString program;
    const int statements = Pick(1, 8);
    for (int i = 0; i < statements; ++i) program += Statement(0);
    return program;
  }

 private:
  int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
  template <std::size_t N>
  QString OneOf(const std::array<const char*, N>& choices) {
    return QString::fromUtf8(choices[std::size_t(Pick(0, int(N) - 1))]);
  }
  QString Blank() {
    switch (Pick(0, 5)) {
      case 0: return QStringLiteral("\n");
      case 1: return QStringLiteral("  ");
      default: return QStringLiteral(" ");
    }
  }
  QString Word(Command command) {
    const QString spelling = CommandSpelling(command, kLanguages[std::size_t(Pick(0, 2))]);
    switch (Pick(0, 3)) {
      case 0: return spelling.toUpper();
      case 1: return spelling.left(1).toUpper() + spelling.mid(1);
      case 2: {
        QString mixed = spelling;
        for (qsizetype i = 1; i < mixed.size(); i += 2) mixed[i] = mixed[i].toUpper();
        return mixed;
      }
      default: return spelling;
    }
  }
  QString Number() { return OneOf(std::array{"10", "3", "3 * 2", "( 2 + 3 )", "x", "x + 1", "ifx", "0", "7/2"}); }
  // Blocks nest two deep; deeper ones are empty.
  QString Block(int depth) {
    QString block = QStringLiteral("[");
    const int statements = depth < 2 ? Pick(0, 3) : 0;
    for (int i = 0; i < statements; ++i) block += Blank() + Statement(depth + 1);
    return block + Blank() + u']';
  }
  QString Write(Argument argument, int depth) {
    switch (argument) {
      case Argument::kNumber: return Blank() + Number();
      case Argument::kFirstCoordinate: return Blank() + Number() + QStringLiteral(" ,");
      case Argument::kText: return Blank() + OneOf(std::array{"\"if [x] forward\"", "\"иначе\"", "x * 2", "\"a"});
      case Argument::kName: return Blank() + OneOf(std::array{"x", "ifx", "wait", "sola", "1a"});
      // The melody exists (RunProgram's music folder holds it), is missing,
      // or is no name at all.
      case Argument::kMelodyName: return Blank() + OneOf(std::array{"song.tlm", "forward.tlm", "  "}) + u',';
      case Argument::kCondition:
        return Blank() + u'(' + Number() + u' ' + OneOf(std::array{"<=", ">=", "<>", "<", ">", "="}) + u' ' +
               Number() + u')';
      case Argument::kBlock: return Blank() + Block(depth);
      case Argument::kElseBlock: return Pick(0, 1) ? Blank() + Word(Command::kElse) + Blank() + Block(depth) : QString();
    }
    return {};
  }
  QString Statement(int depth) {
    QString s;
    switch (Pick(0, 9)) {
      case 0: s = OneOf(std::array{"x", "ifx", "X"}) + QStringLiteral(" = ") + Number(); break;
      case 1:
        s = OneOf(std::array{"forward -10", "abc", "if(x<5)", "forward penup", "forward\t5", "forward ( 0 - 10 ) right 90",
                             "music song.tlm 100", "write forward", "variable right"});
        break;
      default: {
        // Every row, else too: on its own it is a word that is no command.
        const CommandRow& row = CommandTable()[std::size_t(Pick(0, int(kCommandCount) - 1))];
        s = Word(row.command);
        for (const Argument argument : row.arguments) s += Write(argument, depth);
      }
    }
    return s + Blank();
  }

  std::mt19937 random_;
};

// What a run leaves: the canvas, the turtle, the variables, the run's outcome
// and what it reported and asked of the host; and the command words it read
// at the start of a statement.
struct RunOutcome {
  QImage canvas;
  QString state;
  QStringList messages;
  std::vector<int> waits;
  int musicStops;
  QStringList melodies;  // the melodies played, each with its tempo
  std::vector<CommandWord> statementWords;
};

class WordHost : public testing::TestHost {
 public:
  void StatementStarting(const StatementStart& statement) override {
    if (statement.command == Command::kNotACommand || statement.command == Command::kElse) return;
    const std::vector<SourceRange> word = statement.program.SourceRanges(statement.word);
    ASSERT_EQ(word.size(), 1u);
    words.push_back({word[0].line, word[0].columnBegin, word[0].columnEnd - word[0].columnBegin, statement.command});
  }
  std::vector<CommandWord> words;
};

// Runs `lines` with the melodies of `musicFolder`.
RunOutcome RunProgram(const QStringList& lines, const QString& musicFolder) {
  struct {
    WordHost host;
    Turtle turtle;
    Interpreter interpreter{turtle, host};
    QPoint At() const { return turtle.TurtlePoint(); }
  } e;
  e.host.music.folder_ = musicFolder;
  e.turtle.SetPanelSize(QSize(800, 600));
  e.turtle.ResetCanvas();
  e.interpreter.SetStatementLimit(5000);
  e.interpreter.Run(lines);
  QString state = QStringLiteral("%1,%2 %3 %4 %5 %6 %7 %8 %9")
                      .arg(e.At().x())
                      .arg(e.At().y())
                      .arg(e.turtle.Heading())
                      .arg(e.turtle.PenDown())
                      .arg(e.turtle.PenWidth())
                      .arg(e.turtle.PenColor().name())
                      .arg(e.turtle.Visible())
                      .arg(e.turtle.TextSize())
                      .arg(e.interpreter.Failed());
  for (const Variable* v : e.interpreter.Variables().InOrder()) state += QStringLiteral(" %1=%2").arg(v->Name()).arg(v->Value());
  QStringList melodies;
  for (const auto& [path, tempo] : e.host.music.played) melodies.append(QStringLiteral("%1 %2").arg(path).arg(tempo));
  return {e.turtle.Canvas(), state, e.host.messages, e.host.waits, e.host.music.stops, melodies, e.host.words};
}

// Messages may differ only in words that spell the same command.
bool SameMessages(const QStringList& a, const QStringList& b) {
  if (a.size() != b.size()) return false;
  // Runs of letters and runs of other characters.
  const auto words = [](const QString& line) {
    QStringList parts;
    for (qsizetype i = 0; i < line.size();) {
      qsizetype end = i + 1;
      while (end < line.size() && line[end].isLetter() == line[i].isLetter()) ++end;
      parts.append(line.mid(i, end - i));
      i = end;
    }
    return parts;
  };
  for (qsizetype i = 0; i < a.size(); ++i) {
    const QStringList x = words(a[i]), y = words(b[i]);
    if (x.size() != y.size()) return false;
    for (qsizetype k = 0; k < x.size(); ++k)
      if (x[k] != y[k] && (FindCommand(x[k]) == Command::kNotACommand || FindCommand(x[k]) != FindCommand(y[k])))
        return false;
  }
  return true;
}

TEST(TranslateProgram, RandomProgramsRunTheSameInEveryLanguage) {
  QTemporaryDir music;
  ASSERT_TRUE(music.isValid());
  QFile song(music.filePath(QStringLiteral("song.tlm")));
  ASSERT_TRUE(song.open(QIODevice::WriteOnly));
  song.close();
  ProgramGenerator generator(20240611);
  int commandWords = 0;
  std::set<Command> commandsFound;
  int melodiesPlayed = 0;
  for (int i = 0; i < 300; ++i) {
    const QStringList lines = generator.Program().split(u'\n');
    const std::string shown = lines.join(u'\n').toStdString();
    const RunOutcome original = RunProgram(lines, music.path());
    const std::vector<CommandWord> found = FindCommandWords(lines);
    commandWords += int(found.size());
    for (const CommandWord& word : found) commandsFound.insert(word.command);
    melodiesPlayed += int(original.melodies.size());
    // Every command the run read is found.
    for (const CommandWord& read : original.statementWords)
      EXPECT_NE(std::find(found.begin(), found.end(), read), found.end())
          << shown << "\nline " << read.line << " column " << read.column;
    std::array<QStringList, kLanguageCount> translations;
    for (const Language language : kLanguages) {
      const QStringList translated = TranslateProgram(lines, language);
      translations[LanguageIndex(language)] = translated;
      ASSERT_EQ(translated.size(), lines.size()) << shown;
      const RunOutcome outcome = RunProgram(translated, music.path());
      EXPECT_TRUE(outcome.canvas == original.canvas) << shown;
      EXPECT_EQ(outcome.state, original.state) << shown;
      EXPECT_TRUE(SameMessages(outcome.messages, original.messages))
          << shown << "\n" << original.messages.join(u'\n').toStdString() << "\n---\n"
          << outcome.messages.join(u'\n').toStdString();
      EXPECT_EQ(outcome.waits, original.waits) << shown;
      EXPECT_EQ(outcome.musicStops, original.musicStops) << shown;
      EXPECT_EQ(outcome.melodies, original.melodies) << shown;
      // The same words are command words in the translation.
      const std::vector<CommandWord> before = FindCommandWords(lines), after = FindCommandWords(translated);
      ASSERT_EQ(after.size(), before.size()) << shown;
      for (std::size_t w = 0; w < before.size(); ++w) EXPECT_EQ(after[w].command, before[w].command) << shown;
    }
    // Into one language and on into another is the same as going there at once.
    for (const Language from : kLanguages)
      for (const Language to : kLanguages)
        EXPECT_EQ(TranslateProgram(translations[LanguageIndex(from)], to), translations[LanguageIndex(to)]) << shown;
  }
  EXPECT_GT(commandWords, 1000);
  // The programs held every command, and music found its melody.
  EXPECT_EQ(commandsFound.size(), kCommandCount);
  EXPECT_GT(melodiesPlayed, 0);
}

}  // namespace
}  // namespace telvaro
