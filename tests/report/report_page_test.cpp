// The page and the tables of a class report, from results made here: what a
// pupil's file name or message holds never becomes markup or a formula.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "report/class_report.h"
#include "report/report_page.h"

namespace {

using namespace telvaro;

// Both results feed every test in this file, so a string changed here must change in their
// expectations too. The second leaves statements, milliseconds, similarity and drawing unset,
// which gives the tests a pupil with nothing to measure or show.
std::vector<ProgramResult> HostileResults() {
  ProgramResult a;
  a.file = QStringLiteral("<img src=x onerror=alert(1)>.tlv");
  a.status = RunStatus::FinishedWithMessages;
  a.messages = {QStringLiteral("\"<script>alert('x')</script>\" is not written correctly")};
  a.statements = 12;
  a.milliseconds = 3;
  a.similarity = 42;
  a.drawing = QStringLiteral("drawing-0001.png");
  ProgramResult b;
  b.file = QStringLiteral("=HYPERLINK(\"http://x\").tlv");
  b.status = RunStatus::Unreadable;
  // Two messages, so the CSV has to join them in one cell; the first starts with a minus sign,
  // which a spreadsheet takes for a formula, and the second needs its quotes doubled.
  b.messages = {QStringLiteral("-1+1"), QStringLiteral("line \"two\"")};
  return {a, b};
}

TEST(ReportPage, EscapesEveryPupilsTextAndAllowsOnlyItsOwnScript) {
  PageHeading heading;
  heading.folder = QStringLiteral("/class/\"7a\" & <b>");
  heading.model = QStringLiteral("<model>.tlv");
  heading.language = Language::English;
  const QString page = QString::fromUtf8(ReportPage(heading, HostileResults()));

  // The page writes its own pictures with a quote after src=, so this unquoted form could only
  // come from the file name.
  EXPECT_FALSE(page.contains(QStringLiteral("<img src=x"))) << page.toStdString();
  EXPECT_FALSE(page.contains(QStringLiteral("<script>alert")));
  EXPECT_FALSE(page.contains(QStringLiteral("<b>")));
  EXPECT_FALSE(page.contains(QStringLiteral("<model>")));
  EXPECT_TRUE(page.contains(QStringLiteral("<h2>&lt;img src=x onerror=alert(1)&gt;.tlv</h2>")));
  // The same name also stands in an attribute, where a bare quote would end the value early.
  EXPECT_TRUE(page.contains(QStringLiteral("data-name=\"&lt;img src=x onerror=alert(1)&gt;.tlv\"")));
  EXPECT_TRUE(page.contains(QStringLiteral("&quot;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&quot;")));
  // The ampersand must be replaced before the other signs; done last, it would turn &lt; into
  // &amp;lt;.
  EXPECT_TRUE(page.contains(QStringLiteral("Class check: /class/&quot;7a&quot; &amp; &lt;b&gt;")));
  // One script, the page's own, which the policy names by its hash; no
  // handler attribute and nothing from elsewhere.
  EXPECT_EQ(page.count(QStringLiteral("<script")), 1);
  // Just the start of the hash is compared, so this line does not pin the script's wording.
  EXPECT_TRUE(page.contains(QStringLiteral("script-src 'sha256-")));
  EXPECT_FALSE(page.contains(QStringLiteral("src=\"http")));
  EXPECT_FALSE(page.contains(QStringLiteral("href=\"http")));
  EXPECT_TRUE(page.contains(QStringLiteral("<img src=\"drawing-0001.png\"")));
  EXPECT_TRUE(page.contains(QStringLiteral("Similarity: 42")));
  EXPECT_TRUE(page.contains(QStringLiteral("No drawing")));
  EXPECT_TRUE(page.contains(QStringLiteral("Finished with messages: 1")));
  EXPECT_TRUE(page.contains(QStringLiteral("Unreadable: 1")));
  // A status that no result has is still listed, with a count of 0.
  EXPECT_TRUE(page.contains(QStringLiteral("Finished: 0")));
}

TEST(ReportPage, SpeaksTheReportsLanguage) {
  struct Row {
    Language language;
    const char* lang;
    const char* status;
  };
  const Row rows[] = {{Language::Azerbaijani, "az", "Mesajlarla başa çatdı"},
                      {Language::Russian, "ru", "Выполнена с сообщениями"},
                      {Language::English, "en", "Finished with messages"}};
  for (const Row& r : rows) {
    PageHeading heading;
    heading.language = r.language;
    // No model is set, yet the first result still carries a similarity of 42, so the missing link
    // below has to follow from the heading and not from the results.
    const QString page = QString::fromUtf8(ReportPage(heading, HostileResults()));
    EXPECT_TRUE(page.contains(QStringLiteral("<html lang=\"%1\">").arg(QLatin1StringView(r.lang)))) << r.lang;
    EXPECT_TRUE(page.contains(QString::fromUtf8(r.status))) << r.lang;
    // Without a model there is nothing to sort by similarity.
    EXPECT_FALSE(page.contains(QStringLiteral("href=\"#similarity\""))) << r.lang;
  }
}

TEST(ReportTables, CsvQuotesEveryTextAndDisarmsFormulas) {
  const QByteArray csv = ResultsCsv(HostileResults());
  // The UTF-8 byte order mark, by which spreadsheets recognise the encoding. It must be there
  // before sliced(3) cuts its three bytes off.
  ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
  // The second row's messages, -1+1 and line "two", become one cell: joined by a line feed, one
  // apostrophe put before the whole because it starts with a minus sign, quotes doubled, then
  // quoted. Rows end in CR LF, unlike the break inside the cell. The unset similarity leaves the
  // last column empty, while the unset counts are written as 0.
  EXPECT_EQ(QString::fromUtf8(csv.sliced(3)).toStdString(),
            QStringLiteral("file,status,messages,statements,milliseconds,similarity\r\n"
                           "\"<img src=x onerror=alert(1)>.tlv\",messages,"
                           "\"\"\"<script>alert('x')</script>\"\" is not written correctly\",12,3,42\r\n"
                           "\"'=HYPERLINK(\"\"http://x\"\").tlv\",unreadable,\"'-1+1\nline \"\"two\"\"\",0,0,\r\n")
                .toStdString());
}

TEST(ReportTables, JsonHasTheSameFacts) {
  const QJsonArray rows = QJsonDocument::fromJson(ResultsJson(HostileResults())).array();
  // Text that does not parse gives an empty array, so it stops here before the rows are read.
  ASSERT_EQ(rows.size(), 2);
  const QJsonObject a = rows[0].toObject();
  EXPECT_EQ(a[QStringLiteral("file")].toString(), QStringLiteral("<img src=x onerror=alert(1)>.tlv"));
  EXPECT_EQ(a[QStringLiteral("status")].toString(), QStringLiteral("messages"));
  EXPECT_EQ(a[QStringLiteral("messages")].toArray().size(), 1);
  EXPECT_EQ(a[QStringLiteral("statements")].toInt(), 12);
  EXPECT_EQ(a[QStringLiteral("milliseconds")].toInt(), 3);
  EXPECT_EQ(a[QStringLiteral("similarity")].toInt(), 42);
  const QJsonObject b = rows[1].toObject();
  EXPECT_EQ(b[QStringLiteral("status")].toString(), QStringLiteral("unreadable"));
  // No apostrophe here: disarming formulas belongs to the CSV alone, and JSON keeps the message as
  // it was.
  EXPECT_EQ(b[QStringLiteral("messages")].toArray()[0].toString(), QStringLiteral("-1+1"));
  // The key must be present with a null value; a missing key would read as undefined, for which
  // isNull is false.
  EXPECT_TRUE(b[QStringLiteral("similarity")].isNull());
}

}  // namespace
