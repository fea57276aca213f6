#pragma once

#include "interpreter/language.h"

namespace telvaro {

// How a pupil's program ended in a class report, from the best to the
// worst; sorting by status puts the worst first.
enum class RunStatus {
  Finished,
  FinishedWithMessages,
  Failed,
  StatementLimit,
  TimeLimit,
  Crashed,
  Unreadable,
};
inline constexpr RunStatus kRunStatuses[] = {RunStatus::Finished,       RunStatus::FinishedWithMessages,
                                             RunStatus::Failed,         RunStatus::StatementLimit,
                                             RunStatus::TimeLimit,      RunStatus::Crashed,
                                             RunStatus::Unreadable};

// The status as results.csv and results.json write it, the same in every
// language so that a script can read it: "finished", "messages", "failed",
// "statement-limit", "time-limit", "crashed", "unreadable".
const char* StatusKey(RunStatus status);
// The status as a card and the summary line show it.
const Translated& StatusText(RunStatus status);

// The texts of the report page.
struct ReportTexts {
  Translated title;            // %1 the folder
  Translated model;            // %1 the model program's file
  Translated modelProblem;     // %1 the model's status
  Translated programs;         // %1 the count
  Translated sortBy;
  Translated sortByName;
  Translated sortByStatus;
  Translated sortBySimilarity;
  Translated statements;       // %1 the count
  Translated milliseconds;     // %1 the run's time
  Translated similarity;       // %1 0 to 100
  Translated noDrawing;
  Translated drawingOf;        // %1 the file: the picture's text for readers that cannot see it
  Translated moreMessages;     // %1 how many more
};
const ReportTexts& TheReportTexts();

}  // namespace telvaro
