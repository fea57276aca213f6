/*
 * Gives a run's status its fixed key for scripts and its text for readers, and holds the wording
 * of the report page. The status functions index one table by the enum's numeric value, so its
 * rows must stand in the enum's order, which a compile-time check compares with kRunStatuses.
 * Everything is constant data, so the pointers and references handed out stay valid for the whole
 * program.
 */
#include "report/report_texts.h"

namespace telvaro {

namespace {

struct StatusRow {
  RunStatus status;
  const char* key;
  Translated text;
};

constexpr StatusRow kStatusRows[] = {
    {RunStatus::Finished, "finished", {{"Başa çatdı", "Выполнена", "Finished"}}},
    {RunStatus::FinishedWithMessages,
     "messages",
     {{"Mesajlarla başa çatdı", "Выполнена с сообщениями", "Finished with messages"}}},
    {RunStatus::Failed, "failed", {{"Xəta ilə dayandı", "Остановлена ошибкой", "Failed"}}},
    {RunStatus::StatementLimit,
     "statement-limit",
     {{"Əmr sayı həddində dayandırıldı", "Остановлена: предел числа команд", "Stopped at the statement limit"}}},
    {RunStatus::TimeLimit,
     "time-limit",
     {{"Vaxt həddində dayandırıldı", "Остановлена: предел времени", "Stopped at the time limit"}}},
    {RunStatus::Crashed,
     "crashed",
     {{"Qəzaya uğradı (yaddaş həddi və ya xəta)", "Аварийно завершена (предел памяти или сбой)",
       "Crashed (memory limit or fault)"}}},
    {RunStatus::Unreadable, "unreadable", {{"Oxunmur", "Не читается", "Unreadable"}}},
};

// The bound is tested before the row is read, so a missing row gives false: with an eighth status
// in kRunStatuses and seven rows here, i = 7 ends the loop. A new status goes into the enum,
// kRunStatuses and the table at the same place.
constexpr bool StatusRowsFollowTheStatuses() {
  for (std::size_t i = 0; i < std::size(kRunStatuses); ++i)
    if (i >= std::size(kStatusRows) || kStatusRows[i].status != kRunStatuses[i]) return false;
  // Catches surplus rows, which the loop never reaches.
  return std::size(kStatusRows) == std::size(kRunStatuses);
}
static_assert(StatusRowsFollowTheStatuses(), "each status has its row at its index");

// Filled by position, in the order of ReportTexts' members. They all have the same type, so two
// swapped entries would still compile and show the wrong text.
constexpr ReportTexts kTexts{
    {{"Sinfin yoxlanışı: %1", "Проверка класса: %1", "Class check: %1"}},
    {{"Nümunə proqram: %1", "Образец: %1", "Model program: %1"}},
    {{"Nümunə proqram düzgün işləmədi (%1): oxşarlıq hesablanmadı.",
      "Образец не выполнился как следует (%1): сходство не вычислено.",
      "The model program did not run properly (%1): no similarity was computed."}},
    {{"Proqramlar: %1", "Программ: %1", "Programs: %1"}},
    {{"Sırala:", "Сортировать:", "Sort by:"}},
    {{"ada görə", "по имени", "name"}},
    {{"vəziyyətə görə", "по состоянию", "status"}},
    {{"oxşarlığa görə", "по сходству", "similarity"}},
    {{"Əmrlər: %1", "Команд: %1", "Statements: %1"}},
    {{"Vaxt: %1 ms", "Время: %1 мс", "Time: %1 ms"}},
    {{"Oxşarlıq: %1", "Сходство: %1", "Similarity: %1"}},
    {{"Rəsm yoxdur", "Рисунка нет", "No drawing"}},
    {{"%1 proqramının rəsmi", "Рисунок программы %1", "Drawing of %1"}},
    {{"… və daha %1 mesaj", "… и ещё сообщений: %1", "… and %1 more messages"}},
};

}  // namespace

// The status is the index, unchecked at run time: TimeLimit is 4 and finds "time-limit".
const char* StatusKey(RunStatus status) { return kStatusRows[std::size_t(status)].key; }
const Translated& StatusText(RunStatus status) { return kStatusRows[std::size_t(status)].text; }
const ReportTexts& TheReportTexts() { return kTexts; }

}  // namespace telvaro
