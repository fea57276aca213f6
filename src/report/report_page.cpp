/*
 * Turns program results into the bytes of an HTML page, a CSV table and a JSON array, and leaves
 * storing them to the caller. ReportPage writes the head, the model lines, the counts and the sort
 * links, then one Card for each result in the order given. The cards carry name, status and
 * similarity as data attributes, which the embedded script reads in the browser to reorder them.
 * File names, messages and translated texts pass through EscapeHtml on their way into the markup,
 * and through CsvText or Qt's JSON classes for the tables.
 */
#include "report/report_page.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

#include "report/class_report.h"

namespace telvaro {

// Replaces character by character in one pass, so the & of an entity just written is not escaped
// again: a<b becomes a&lt;b. Both kinds of quote are covered, so the result fits inside a quoted
// attribute as well as between tags.
QString EscapeHtml(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&': out += QLatin1StringView("&amp;"); break;
      case u'<': out += QLatin1StringView("&lt;"); break;
      case u'>': out += QLatin1StringView("&gt;"); break;
      case u'"': out += QLatin1StringView("&quot;"); break;
      case u'\'': out += QLatin1StringView("&#39;"); break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Sorts the cards by the part of the address after #: name, status (the
// worst first) or similarity (the lowest first, cards without one last),
// each then by name. The links of the page only change that part, so the
// order survives a reload and the address names it.
constexpr char kSortScript[] = R"js(
(function () {
  var byName = function (a, b) { return a.dataset.name.localeCompare(b.dataset.name); };
  var orders = {
    name: byName,
    status: function (a, b) { return (b.dataset.status - a.dataset.status) || byName(a, b); },
    similarity: function (a, b) {
      var x = a.dataset.similarity, y = b.dataset.similarity;
      if (x === '' || y === '') return (x === '') - (y === '') || byName(a, b);
      return (x - y) || byName(a, b);
    }
  };
  function sort() {
    var order = orders[location.hash.slice(1)];
    if (!order) return;
    var cards = document.getElementById('cards');
    Array.prototype.slice.call(cards.children).sort(order).forEach(function (card) { cards.appendChild(card); });
  }
  window.addEventListener('hashchange', sort);
  sort();
})();
)js";

// Each status class only sets --status, and the last rule draws the left edge of cards and counts
// from it, so a count has the colour of its cards. The class names must match what StatusClass
// returns, or the coloured edge is lost.
constexpr char kStyle[] = R"css(
body { font-family: sans-serif; margin: 1em; background: #f4f4f4; color: #111; }
h1 { font-size: 1.4em; margin: 0 0 .3em; }
.summary span { display: inline-block; margin: 0 1em .3em 0; padding: .1em .5em; border-radius: .3em; background: #fff; border: 1px solid #ccc; }
.sort a { margin-left: .6em; }
#cards { display: flex; flex-wrap: wrap; gap: 1em; }
.card { background: #fff; border: 1px solid #ccc; border-radius: .3em; padding: .6em; width: 260px; overflow-wrap: anywhere; }
.card h2 { font-size: 1em; margin: 0 0 .4em; }
.drawing img { display: block; max-width: 240px; max-height: 180px; margin: 0 auto; border: 1px solid #ddd; background: #fff; }
.nodrawing { color: #777; text-align: center; border: 1px dashed #bbb; padding: 2em 0; margin: 0; }
.card p { margin: .3em 0; }
.messages { margin: .3em 0 0; padding-left: 1.2em; color: #b00; font-size: .9em; }
.finished { --status: #2a2; } .messages-status { --status: #db0; }
.failed, .statement-limit, .time-limit { --status: #e60; } .crashed, .unreadable { --status: #c00; }
.summary .count, #cards .card { border-left: .5em solid var(--status); }
)css";

// Gives plain text, not markup. Callers escape the finished sentence, which covers the translated
// text and the value together.
QString Arg(const Translated& text, Language language, const QString& value) { return text.In(language).arg(value); }

// The class of a card and of its count in the summary line.
QString StatusClass(RunStatus status) {
  // This class must differ from `messages`, which styles the list of messages inside a card.
  return status == RunStatus::FinishedWithMessages ? QStringLiteral("messages-status")
                                                    : QString::fromLatin1(StatusKey(status));
}

QString Card(const ProgramResult& r, Language language) {
  const ReportTexts& t = TheReportTexts();
  // The script subtracts data-status values to put the highest first, so the numeric order of
  // RunStatus decides what counts as worst; reordering the enum reorders the page. A missing
  // similarity becomes an empty attribute, which the script places last, while a similarity of 0
  // becomes "0" and comes first.
  QString card = QStringLiteral("<article class=\"card %1\" data-name=\"%2\" data-status=\"%3\" data-similarity=\"%4\">\n")
                     .arg(StatusClass(r.status), EscapeHtml(r.file))
                     .arg(int(r.status))
                     .arg(r.similarity ? QString::number(*r.similarity) : QString());
  card += QStringLiteral("<h2>%1</h2>\n").arg(EscapeHtml(r.file));
  if (r.drawing.isEmpty()) {
    card += QStringLiteral("<p class=\"nodrawing\">%1</p>\n").arg(EscapeHtml(t.noDrawing.In(language)));
  } else {
    const QString src = EscapeHtml(r.drawing);
    // The link opens the picture itself, since the style shows it at no more than 240 × 180
    // pixels.
    card += QStringLiteral("<a class=\"drawing\" href=\"%1\"><img src=\"%1\" alt=\"%2\"></a>\n")
                .arg(src, EscapeHtml(Arg(t.drawingOf, language, r.file)));
  }
  card += QStringLiteral("<p class=\"status\"><strong>%1</strong></p>\n").arg(EscapeHtml(StatusText(r.status).In(language)));
  QStringList facts{Arg(t.statements, language, QString::number(r.statements)),
                    Arg(t.milliseconds, language, QString::number(r.milliseconds))};
  if (r.similarity) facts << Arg(t.similarity, language, QString::number(*r.similarity));
  card += QStringLiteral("<p class=\"facts\">%1</p>\n").arg(EscapeHtml(facts.join(QStringLiteral(" · "))));
  // The line for the messages left out belongs to this list: with 50 messages kept and
  // moreMessages at 3, the list has 51 entries.
  if (!r.messages.isEmpty()) {
    card += QStringLiteral("<ul class=\"messages\">\n");
    for (const QString& message : r.messages) card += QStringLiteral("<li>%1</li>\n").arg(EscapeHtml(message));
    if (r.moreMessages > 0)
      card += QStringLiteral("<li>%1</li>\n").arg(EscapeHtml(Arg(t.moreMessages, language, QString::number(r.moreMessages))));
    card += QStringLiteral("</ul>\n");
  }
  return card + QStringLiteral("</article>\n");
}

}  // namespace

QByteArray ReportPage(const PageHeading& heading, const std::vector<ProgramResult>& results) {
  const Language language = heading.language;
  const ReportTexts& t = TheReportTexts();
  // The policy below lets the browser run an inline script only if its hash matches, so this must
  // be taken over exactly the bytes that end up between the script tags, the newlines at both ends
  // of the raw string included.
  const QByteArray scriptHash =
      QCryptographicHash::hash(QByteArray(kSortScript), QCryptographicHash::Sha256).toBase64();
  const QString title = EscapeHtml(Arg(t.title, language, heading.folder));
  // All four values go in through one arg call, which does not search inserted text for markers,
  // so a folder name with %4 in it stays as it is. The policy starts from 'none': a new kind of
  // resource on the page needs its own entry here or the browser blocks it.
  QString page = QStringLiteral(
                     "<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src 'self'; "
                     "style-src 'unsafe-inline'; script-src 'sha256-%2'\">\n"
                     "<title>%3</title>\n<style>%4</style>\n</head>\n<body>\n<h1>%3</h1>\n")
                     .arg(QLatin1StringView(RowOf(language).code), QString::fromLatin1(scriptHash), title,
                          QString::fromLatin1(kStyle));
  if (!heading.model.isEmpty()) {
    page += QStringLiteral("<p class=\"model\">%1</p>\n").arg(EscapeHtml(Arg(t.model, language, heading.model)));
    if (heading.modelProblem)
      page += QStringLiteral("<p class=\"model-problem\">%1</p>\n")
                  .arg(EscapeHtml(Arg(t.modelProblem, language, StatusText(*heading.modelProblem).In(language))));
  }
  page += QStringLiteral("<p class=\"summary\"><span>%1</span>").arg(
      EscapeHtml(Arg(t.programs, language, QString::number(results.size()))));
  // Goes through the list of statuses rather than the results, so a status no program has still
  // appears, with 0.
  for (const RunStatus status : kRunStatuses) {
    const auto count = std::count_if(results.begin(), results.end(), [&](const ProgramResult& r) { return r.status == status; });
    page += QStringLiteral("<span class=\"count %1\">%2: %3</span>")
                .arg(StatusClass(status), EscapeHtml(StatusText(status).In(language)))
                .arg(count);
  }
  page += QStringLiteral("</p>\n<p class=\"sort\">%1").arg(EscapeHtml(t.sortBy.In(language)));
  // The keys become the part of the address after # and must equal the property names of `orders`
  // in kSortScript; for an unknown key the script leaves the cards as they are.
  const std::array<std::pair<const char*, const Translated*>, 3> sorts{
      {{"name", &t.sortByName}, {"status", &t.sortByStatus}, {"similarity", &t.sortBySimilarity}}};
  for (const auto& [key, text] : sorts) {
    // Without a model there is nothing to sort by similarity, so that link is left out.
    if (QLatin1StringView(key) == QLatin1StringView("similarity") && heading.model.isEmpty()) continue;
    page += QStringLiteral(" <a href=\"#%1\">%2</a>").arg(QLatin1StringView(key), EscapeHtml(text->In(language)));
  }
  page += QStringLiteral("</p>\n<main id=\"cards\">\n");
  for (const ProgramResult& r : results) page += Card(r, language);
  // Nothing may be added between the script tags, not even a space, or the hash no longer matches
  // and sorting stops working. The script must also stay ASCII: Latin-1 decoding followed by
  // toUtf8 would turn any other byte into two.
  page += QStringLiteral("</main>\n<script>") + QString::fromLatin1(kSortScript) + QStringLiteral("</script>\n</body>\n</html>\n");
  return page.toUtf8();
}

namespace {

// A spreadsheet may take a cell that starts with one of these characters for a formula; the
// apostrophe in front makes it text, so =1+1 is written as "'=1+1". Quotes inside are doubled, and
// the outer quotes let commas and line breaks stay within the cell.
QString CsvText(QString text) {
  if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text[0])) text.prepend(u'\'');
  return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// An empty cell means not compared, which stays distinct from a score of 0.
QString SimilarityText(const ProgramResult& r) { return r.similarity ? QString::number(*r.similarity) : QString(); }

}  // namespace

QByteArray ResultsCsv(const std::vector<ProgramResult>& results) {
  // The byte order mark tells spreadsheet programs that the file is UTF-8. Rows end in \r\n, while
  // the messages of one program are joined by a bare \n inside their quoted cell. The column order
  // here must match the order in the loop.
  QString csv = QStringLiteral("\uFEFFfile,status,messages,statements,milliseconds,similarity\r\n");
  for (const ProgramResult& r : results) {
    csv += CsvText(r.file) + u',' + QLatin1StringView(StatusKey(r.status)) + u',' + CsvText(r.messages.join(u'\n')) +
           u',' + QString::number(r.statements) + u',' + QString::number(r.milliseconds) + u',' + SimilarityText(r) +
           QStringLiteral("\r\n");
  }
  return csv.toUtf8();
}

QByteArray ResultsJson(const std::vector<ProgramResult>& results) {
  QJsonArray rows;
  for (const ProgramResult& r : results) {
    // Each row has the same six keys: a missing similarity is written as null, not left out. The
    // statement count is cast because QJsonValue has no constructor for an unsigned 64-bit number.
    rows.append(QJsonObject{
        {QStringLiteral("file"), r.file},
        {QStringLiteral("status"), QLatin1StringView(StatusKey(r.status))},
        {QStringLiteral("messages"), QJsonArray::fromStringList(r.messages)},
        {QStringLiteral("statements"), qint64(r.statements)},
        {QStringLiteral("milliseconds"), r.milliseconds},
        {QStringLiteral("similarity"), r.similarity ? QJsonValue(*r.similarity) : QJsonValue(QJsonValue::Null)},
    });
  }
  return QJsonDocument(rows).toJson(QJsonDocument::Indented);
}

}  // namespace telvaro
