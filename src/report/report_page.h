#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "interpreter/language.h"
#include "report/report_texts.h"

namespace telvaro {

struct ProgramResult;

// What the page says besides the programs.
struct PageHeading {
  QString folder;
  // The model program's file name, empty without a model.
  QString model;
  // The model's status when it did not finish, so that nothing was compared.
  std::optional<RunStatus> modelProblem;
  Language language = Language::Azerbaijani;
};

// `text` with & < > " ' written as entities, for element text and for
// attribute values in double quotes alike.
QString EscapeHtml(const QString& text);

// index.html: one page that needs nothing but the drawings beside it. Its
// sorting is a small script inside the page, allowed by the page's content
// security policy through its hash, so that nothing a file name or a
// message might smuggle in can run.
QByteArray ReportPage(const PageHeading& heading, const std::vector<ProgramResult>& results);

// results.csv: a header and a row for each program (file, status,
// messages one a line, statements, milliseconds, similarity). UTF-8 with a
// byte-order mark, which spreadsheets need to read it as UTF-8. A text cell
// that begins like a formula (= + - @, a tab or a carriage return) gets a
// leading ' so that a spreadsheet shows it instead of computing it.
QByteArray ResultsCsv(const std::vector<ProgramResult>& results);

// results.json: an array of the same facts, similarity null without a model.
QByteArray ResultsJson(const std::vector<ProgramResult>& results);

}  // namespace telvaro
