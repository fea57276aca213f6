// Every example of the three help sources, typed by a pupil exactly as the
// help shows it, runs without a message; an example marked as showing a
// mistake gives one. The examples are:
//
// - each example block (``` … ```), run as a whole program; a block opened
//   with "```mistake • message" writes exactly that message line;
// - each code span of the running text and the tables that is a complete
//   statement (a command word and what it reads) or a formula (numbers,
//   signs, brackets and function names), a formula run as the value of an
//   assignment. A span that names a variable, a placeholder or a melody
//   depends on what comes before it and is no example of its own, nor is a
//   word, a sign or a span with an ellipsis. ~~`code`~~ marks a span that
//   shows a mistake: it must give a message, and the help must name that
//   message in the span's section (from its heading to the next).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "interpreter/diagnostics.h"
#include "interpreter/keywords.h"
#include "support/test_host.h"

namespace telvaro::testing {
namespace {

struct Source {
  const char* file;
  Language language;
};
constexpr Source kSources[] = {
    {"help.az.txt", Language::Azerbaijani},
    {"help.ru.txt", Language::Russian},
    {"help.en.txt", Language::English},
};

constexpr std::array<const char*, 12> kFunctions{"ABS", "SQRT", "SQR", "SIN", "COS", "TAN",
                                                 "ARCTAN", "PI", "LN", "EP", "FACT", "SIGN"};

bool IsFunction(const QString& word) {
  for (const char* name : kFunctions)
    if (word.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

struct Example {
  QString where;  // file:line
  QString shown;  // as the help shows it
  QStringList program;
  // The message lines the run must write; nullopt for a marked span, whose
  // message `section` names.
  std::optional<QStringList> messages;
  QString section;
};

constexpr Diagnostic kDiagnostics[] = {
    Diagnostic::MissingArgument,     Diagnostic::BadFormula,          Diagnostic::NotWrittenCorrectly,
    Diagnostic::NameMustBeginWithLetter, Diagnostic::NameBadCharacters, Diagnostic::NameIsReservedWord,
    Diagnostic::VariableRedeclared,  Diagnostic::VariableNotDeclared, Diagnostic::FileNotExists,
    Diagnostic::MelodyNameMissing,   Diagnostic::OpenBracketMissing,  Diagnostic::CloseBracketMissing,
};

// The catalogue text that ends a message line; empty for none.
QString CatalogueTextOf(const QString& line, Language language) {
  QString longest;
  for (const Diagnostic d : kDiagnostics) {
    const QString text = DiagnosticText(d, language);
    if (line.endsWith(text) && text.size() > longest.size()) longest = text;
  }
  return longest;
}

// The words of a span outside its quoted texts, each with whether it stands
// right after a digit or a point (the E of 1.5E2).
std::vector<std::pair<QString, bool>> Words(const QString& span) {
  static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
  static const QRegularExpression word(QStringLiteral("[^\\W\\d_]+"), QRegularExpression::UseUnicodePropertiesOption);
  const QString text = QString(span).remove(quoted);
  std::vector<std::pair<QString, bool>> words;
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const qsizetype at = m.capturedStart();
    words.emplace_back(m.captured(), at > 0 && (text[at - 1].isDigit() || text[at - 1] == u'.'));
  }
  return words;
}

bool IsExponent(const std::pair<QString, bool>& word) {
  return word.second && word.first.compare(QLatin1StringView("E"), Qt::CaseInsensitive) == 0;
}

// The program that runs a code span of the running text, if it is an
// example of its own.
std::optional<QStringList> ProgramOfSpan(const QString& span) {
  if (span.contains(QStringLiteral("...")) || span.contains(u'…')) return std::nullopt;
  const QStringList parts = span.split(u' ', Qt::SkipEmptyParts);
  if (parts.size() > 1 && FindCommand(parts[0]) != Command::kNotACommand) {
    for (const auto& w : Words(span))
      if (!IsExponent(w) && !IsFunction(w.first) && FindCommand(w.first) == Command::kNotACommand) return std::nullopt;
    return QStringList{span};
  }
  static const QRegularExpression formula(QStringLiteral("^[0-9A-Za-z.+\\-*/^() ]+$"));
  static const QRegularExpression digit(QStringLiteral("\\d"));
  if (!formula.match(span).hasMatch() || !span.contains(digit)) return std::nullopt;
  for (const auto& w : Words(span))
    if (!IsExponent(w) && !IsFunction(w.first)) return std::nullopt;
  return QStringList{QStringLiteral("variable v"), QStringLiteral("v = ") + span};
}

std::vector<Example> ExamplesOf(const Source& source) {
  QFile file(QDir(QStringLiteral(TELVARO_HELP_SOURCES)).filePath(QLatin1StringView(source.file)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << source.file;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  static const QRegularExpression span(QStringLiteral("(~~)?`([^`]*)`(~~)?"));
  const QString fence = QStringLiteral("```");
  const QString mistake = QStringLiteral("```mistake ");
  // The text of each line's section, from its heading to the next.
  std::vector<QString> sections(std::size_t(lines.size()));
  for (qsizetype from = 0; from < lines.size();) {
    qsizetype to = from + 1;
    while (to < lines.size() && !lines[to].startsWith(u'#')) ++to;
    const QString text = lines.mid(from, to - from).join(u' ');
    for (qsizetype i = from; i < to; ++i) sections[std::size_t(i)] = text;
    from = to;
  }
  std::vector<Example> examples;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString where = QStringLiteral("%1:%2").arg(QLatin1StringView(source.file)).arg(i + 1);
    if (lines[i].startsWith(fence)) {
      Example block{where, {}, {}, QStringList{}, {}};
      if (lines[i].startsWith(mistake)) block.messages = QStringList{lines[i].mid(mistake.size())};
      for (++i; i < lines.size() && !lines[i].startsWith(fence); ++i) block.program.append(lines[i]);
      block.shown = block.program.join(u'\n');
      examples.push_back(block);
      continue;
    }
    for (auto it = span.globalMatch(lines[i]); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      if (const auto program = ProgramOfSpan(m.captured(2))) {
        const bool wrong = m.hasCaptured(1) && !m.captured(1).isEmpty();
        examples.push_back({where, m.captured(2), *program,
                            wrong ? std::nullopt : std::optional<QStringList>(QStringList{}),
                            sections[std::size_t(i)]});
      }
    }
  }
  return examples;
}

TEST(HelpExamples, RunAsShownOrGiveTheMistakeTheyShow) {
  // The melody the examples of music play.
  QTemporaryDir music;
  ASSERT_TRUE(music.isValid());
  QFile melody(music.filePath(QStringLiteral("Melodiya1.tlm")));
  ASSERT_TRUE(melody.open(QIODevice::WriteOnly));
  melody.write("60r4");
  melody.close();

  for (const Source& source : kSources) {
    const std::vector<Example> examples = ExamplesOf(source);
    // The help has dozens of examples; a handful would mean they are no
    // longer found.
    EXPECT_GT(examples.size(), 100u) << source.file;
    for (const Example& example : examples) {
      Engine engine;
      engine.host.music.folder_ = music.path();
      engine.host.language = source.language;
      engine.interpreter.SetStatementLimit(1'000'000);
      engine.interpreter.Run(example.program);
      const QString context = example.where + QStringLiteral(": ") + example.shown +
                              QStringLiteral("\n  ran as: ") + example.program.join(QStringLiteral(" / "));
      if (example.messages) {
        EXPECT_EQ(engine.host.messages, *example.messages) << context.toStdString();
        continue;
      }
      if (engine.host.messages.isEmpty()) {
        ADD_FAILURE() << context.toStdString() << "\n  gives no message, but is marked as a mistake";
        continue;
      }
      const QString text = CatalogueTextOf(engine.host.messages.first(), source.language);
      EXPECT_TRUE(!text.isEmpty() && example.section.contains(text))
          << context.toStdString() << "\n  gives \"" << engine.host.messages.first().toStdString()
          << "\", a message its section does not name";
    }
  }
}

// The rules above pick the examples a reader would type and leave the rest.
TEST(HelpExamples, SpansThatAreExamplesOfTheirOwn) {
  const std::pair<const char*, const char*> cases[] = {
      {"forward 10*5", "forward 10*5"},
      {"irəli 10", "irəli 10"},
      {"write \"Hello!\"", "write \"Hello!\""},
      {"forward 100*SIN 30", "forward 100*SIN 30"},
      {"SQR(3+1)", "variable v\nv = SQR(3+1)"},
      {"-2^2", "variable v\nv = -2^2"},
      {"1.5E2", "variable v\nv = 1.5E2"},
      {"forward side*2", nullptr},     // a variable
      {"forward n", nullptr},          // a placeholder
      {"music Song.tlm, 120", nullptr},  // a melody
      {"repeat 2.5 [...]", nullptr},   // an ellipsis
      {"2x", nullptr},                 // a variable after a number
      {"(0-10)right", nullptr},        // a command word is no function
      {"forward", nullptr},            // a word
      {"PI", nullptr},                 // a function's name
      {"( )", nullptr},                // a sign
  };
  for (const auto& [span, program] : cases) {
    const std::optional<QStringList> made = ProgramOfSpan(QString::fromUtf8(span));
    if (program)
      EXPECT_EQ(made, QString::fromUtf8(program).split(u'\n')) << span;
    else
      EXPECT_EQ(made, std::nullopt) << span;
  }
}

}  // namespace
}  // namespace telvaro::testing
