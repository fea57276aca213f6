/*
 * Checks what the RTF reader makes of a help file by reading bytes into a QTextDocument and
 * inspecting the result. The tests go through ReadRtf, LoadHelpDocument and LooksLikeRtf; the
 * helpers at the top load a file, run the reader, and look up the text, formats, tables and
 * pictures that came out. Short inputs are written inline as RTF source, while output of real
 * writers comes from fixture files. The last group of tests checks the size bounds: there the
 * return value counts the cuts made, and the caller's note marks the place of each cut.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <memory>
#include <vector>

#include "help/rtf_document_builder.h"
#include "help/rtf_reader.h"
#include "support/qt_printers.h"

namespace telvaro {
namespace {

// The fixture directory is a string literal macro, joined with the slash at compile time. A file
// that can't be opened is recorded as a failure, but the test runs on with empty bytes, so later
// expectations in the same test fail as well; the first message names the cause.
QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(TELVARO_RTF_FIXTURES "/") + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot open fixture " << name;
    return {};
  }
  return file.readAll();
}

// Drops the count that ReadRtf returns and passes no note of its own. Tests that care about cuts
// call ReadRtf directly.
std::unique_ptr<QTextDocument> Read(const QByteArray& rtf) {
  auto document = std::make_unique<QTextDocument>();
  ReadRtf(rtf, *document);
  return document;
}

// The text of every block, with line separators and no-break spaces kept.
QString Text(const QTextDocument& document) {
  // Walking the blocks also passes through table cells, so cell text appears here in document
  // order, one line per cell paragraph. QTextDocument::toPlainText() would turn U+2028 into a
  // newline and U+00A0 into a plain space, and the checks of \line and \~ could no longer tell
  // them apart.
  QStringList blocks;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) blocks.append(block.text());
  return blocks.join(u'\n');
}

// The format of the first character of the first occurrence of text.
QTextCharFormat FormatOf(const QTextDocument& document, const QString& text) {
  // This search ignores case and stops at the first match, so a test has to pick text that doesn't
  // occur earlier in the document in another format.
  const QTextCursor found = document.find(text);
  if (found.isNull()) {
    ADD_FAILURE() << "text not found: " << text.toStdString();
    return {};
  }
  // QTextCursor takes a non-const document even for reading; nothing is changed through this
  // cursor.
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  // charFormat() describes the character before the cursor, hence the step past the first matched
  // character: for a match at position 0 the cursor goes to 1 and reports character 0. Without the
  // step it would report the text in front of the match.
  cursor.setPosition(found.selectionStart() + 1);
  return cursor.charFormat();
}

// Uses the block in which the first match lies, with the same case-insensitive search as FormatOf.
// A text that is missing fails the test and gives a default format.
QTextBlockFormat BlockFormatOf(const QTextDocument& document, const QString& text) {
  const QTextCursor found = document.find(text);
  if (found.isNull()) {
    ADD_FAILURE() << "text not found: " << text.toStdString();
    return {};
  }
  return found.block().blockFormat();
}

std::vector<QTextTable*> Tables(const QTextDocument& document) {
  std::vector<QTextTable*> tables;
  // Looks at the direct children of the root frame, so a table nested in another table's cell
  // would not be listed.
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) tables.push_back(table);
  }
  return tables;
}

QString CellText(QTextTable* table, int row, int column) {
  const QTextTableCell cell = table->cellAt(row, column);
  QTextCursor cursor = cell.firstCursorPosition();
  // Keeping the anchor selects the whole cell, across its paragraphs. selectedText() marks
  // paragraph ends with U+2029, which becomes a newline so that a cell of two paragraphs compares
  // as "two\nlines".
  cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
  return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

std::vector<QTextImageFormat> Images(const QTextDocument& document) {
  std::vector<QTextImageFormat> images;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      // A picture is a fragment whose character format is an image format. That format carries the
      // size shown and the resource name; the pixels are looked up separately in the document's
      // resources.
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isImageFormat()) images.push_back(format.toImageFormat());
    }
  }
  return images;
}

// Both writers got the same HTML page: Azerbaijani and Russian text, bold and
// italic words, a 2 x 2 table and a 4 x 3 picture shown at 40 x 30.
class WriterFixture : public ::testing::TestWithParam<const char*> {};

// Runs once for each writer's file. The two files mark up the page in their own ways, so the
// checks are limited to what both have to yield.
TEST_P(WriterFixture, KeepsTextFormattingTableAndPicture) {
  const auto document = Read(Fixture(GetParam()));
  const QString text = Text(*document);
  EXPECT_TRUE(text.contains(QStringLiteral("Azərbaycan: ə ğ ı İ ş ö ü ç Ə"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Черепаха рисует квадрат."))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Qalın söz və maili söz."))) << text.toStdString();
  EXPECT_FALSE(text.contains(u'?')) << "a \\u fallback was shown: " << text.toStdString();

  EXPECT_EQ(FormatOf(*document, QStringLiteral("Qalın")).fontWeight(), QFont::Bold);
  EXPECT_FALSE(FormatOf(*document, QStringLiteral("Qalın")).fontItalic());
  EXPECT_TRUE(FormatOf(*document, QStringLiteral("maili")).fontItalic());
  EXPECT_NE(FormatOf(*document, QStringLiteral("maili")).fontWeight(), QFont::Bold);
  EXPECT_NE(FormatOf(*document, QStringLiteral("və m")).fontWeight(), QFont::Bold);

  const std::vector<QTextTable*> tables = Tables(*document);
  // Assertions rather than expectations guard the size, because the lines below index into the
  // vector and the table.
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0]->rows(), 2);
  ASSERT_EQ(tables[0]->columns(), 2);
  EXPECT_EQ(CellText(tables[0], 0, 0), QStringLiteral("irəli"));
  EXPECT_EQ(CellText(tables[0], 0, 1), QStringLiteral("вперёд"));
  EXPECT_EQ(CellText(tables[0], 1, 0), QStringLiteral("sağa"));
  EXPECT_EQ(CellText(tables[0], 1, 1), QStringLiteral("направо"));
  // The table has to stand at its place in the page, after the "Böyük" text, and not be gathered
  // elsewhere in the document.
  EXPECT_GT(text.indexOf(QStringLiteral("irəli")), text.indexOf(QStringLiteral("Böyük")));

  const std::vector<QTextImageFormat> images = Images(*document);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_DOUBLE_EQ(images[0].width(), 40);
  EXPECT_DOUBLE_EQ(images[0].height(), 30);
  // The format's name is the key of the picture in the document's resources. The stored picture
  // keeps its 4 x 3 pixels; the 40 x 30 above belongs to the format alone, so scaling is left to
  // the layout.
  const QImage image = document->resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
  EXPECT_EQ(image.size(), QSize(4, 3));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 128, 255));
}

// The strings are file names handed to Fixture() through GetParam(). Another writer's output of
// the same page can be covered by adding its file name here.
INSTANTIATE_TEST_SUITE_P(RtfReader, WriterFixture, ::testing::Values("pandoc.rtf", "libreoffice.rtf"));

TEST(RtfReader, LibreOfficeColourSizeAndFonts) {
  const auto document = Read(Fixture("libreoffice.rtf"));
  EXPECT_EQ(FormatOf(*document, QStringLiteral("Qırmızı")).foreground().color(), QColor(255, 0, 0));
  EXPECT_DOUBLE_EQ(FormatOf(*document, QStringLiteral("Böyük")).fontPointSize(), 24);
  EXPECT_EQ(FormatOf(*document, QStringLiteral("Azərbaycan")).fontFamilies().toStringList(),
            QStringList{QStringLiteral("DejaVu Serif")});
  // The picture comes once: the metafile that LibreOffice adds for older
  // readers is not shown.
  EXPECT_EQ(Images(*document).size(), 1u);
}

TEST(RtfReader, WindowsCyrillicCodePage) {
  const auto document = Read(Fixture("cp1251.rtf"));
  EXPECT_EQ(Text(*document), QStringLiteral("Черепаха рисует квадрат.\nCafé и ёж"));
  EXPECT_EQ(FormatOf(*document, QStringLiteral("рисует")).fontWeight(), QFont::Bold);
  EXPECT_NE(FormatOf(*document, QStringLiteral("Черепаха")).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatOf(*document, QStringLiteral("квадрат")).foreground().color(), QColor(0, 0, 255));
  // The full stop follows the blue word. Its format must have no foreground brush at all, which is
  // stricter than having a black one: text without a colour takes the one of the view that shows
  // it.
  EXPECT_FALSE(FormatOf(*document, QStringLiteral(".")).hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_DOUBLE_EQ(FormatOf(*document, QStringLiteral("Черепаха")).fontPointSize(), 11);
  EXPECT_EQ(FormatOf(*document, QStringLiteral("Café")).fontFamilies().toStringList(), QStringList{"Arial"});
}

TEST(RtfReader, WindowsTurkishCodePageAndFontCharsets) {
  const auto document = Read(Fixture("cp1254.rtf"));
  // Windows-1254 has neither ə nor Ё, so this text can't come from decoding all bytes in that one
  // code page; a reader that ignored the other ways to give a character would fail here.
  EXPECT_EQ(Text(*document), QStringLiteral("Tısbağa sağa dönür, İşıq, Azərbaycan çöl\nЁлка"));
  EXPECT_TRUE(FormatOf(*document, QStringLiteral("İşıq")).fontItalic());
  EXPECT_FALSE(FormatOf(*document, QStringLiteral("Azərbaycan")).fontItalic());
  EXPECT_EQ(BlockFormatOf(*document, QStringLiteral("Ёлка")).alignment(), Qt::AlignHCenter);
  EXPECT_DOUBLE_EQ(FormatOf(*document, QStringLiteral("Ёлка")).fontPointSize(), 16);
}

// \'hh bytes follow the font's \fcharset, else the document's code page.
TEST(RtfReader, CodePagesOfDocumentAndFonts) {
  // Each row is a complete small document and the text it must give. The same byte appears under
  // several code pages: 'e0 is Cyrillic а in 1251 but Baltic ą in 1257, so a reader that fell back
  // to one fixed page would fail several rows.
  const std::pair<const char*, QString> rows[] = {
      {R"({\rtf1\ansi\ansicpg1250 \'9a})", QStringLiteral("š")},
      {R"({\rtf1\ansi\ansicpg1251 \'e0})", QStringLiteral("а")},
      {R"({\rtf1\ansi \'e9})", QStringLiteral("é")},
      {R"({\rtf1\ansi\ansicpg1253 \'e1})", QStringLiteral("α")},
      {R"({\rtf1\ansi\ansicpg1254 \'f0})", QStringLiteral("ğ")},
      {R"({\rtf1\ansi\ansicpg1257 \'e0})", QStringLiteral("ą")},
      {R"({\rtf1\ansi\ansicpg866 \'80})", QStringLiteral("А")},
      {R"({\rtf1\ansi\ansicpg20866 \'c1})", QStringLiteral("а")},
      {R"({\rtf1\mac \'8e})", QStringLiteral("é")},
      {R"({\rtf1\pc \'82})", QStringLiteral("é")},
      {R"({\rtf1\ansi\ansicpg932 \'e9})", QStringLiteral("é")},  // multi-byte: read as Windows-1252
      {"{\\rtf1\\ansi\\ansicpg1251 \xe0\xe9}", QStringLiteral("ай")},  // 8-bit text bytes, too
      {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset238 A;}{\f1\fcharset161 B;}{\f2\fcharset177 C;})"
       R"({\f3\fcharset178 D;}{\f4\fcharset186 E;}{\f5\fcharset222 F;}{\f6\fcharset0 G;}{\f7\fcharset1 H;}})"
       R"(\f0\'9a\f1\'e1\f2\'e0\f3\'c7\f4\'e0\f5\'a1\f6\'e0\f7\'e0{\f0\'e8}\'e8})",
       QStringLiteral("šαאاąกàаčи")},
      {R"({\rtf1\ansi{\fonttbl{\f0\cpg1251\fcharset0 A;}}\f0\'e0})", QStringLiteral("а")},  // \cpg wins
  };
  // In the long font row the byte e0 gives א under \f2, ą under \f4 and à under \f6. Charset 1
  // names no code page, so \f7 falls back to the document's 1251 and gives а. The group {\f0\'e8}
  // gives č from charset 238, and the same byte after the closing brace gives и, because the brace
  // brings back \f7 and with it the code page.
  for (const auto& [rtf, text] : rows) EXPECT_EQ(Text(*Read(rtf)), text) << rtf;
}

TEST(RtfReader, UnicodeFallbacksAndSurrogatePairs) {
  const auto document = Read(Fixture("unicode_skip.rtf"));
  // Comparing the whole text catches both kinds of error in fallback skipping: a fallback
  // character that is shown, and real text that is swallowed with it. The smiley needs two UTF-16
  // units, so its halves must end up next to each other.
  EXPECT_EQ(Text(*document), QStringLiteral("əğx\nЧ1Əwİz\n😊ş d"));
  EXPECT_NE(FormatOf(*document, QStringLiteral("w")).fontWeight(), QFont::Bold);
}

TEST(RtfReader, BinaryDataIsSkippedOrTakenAsPicture) {
  const auto document = Read(Fixture("binary.rtf"));
  // U+FFFC is the character that QTextDocument puts in the text where an inline picture stands, so
  // this also checks the picture's position.
  EXPECT_EQ(Text(*document), QStringLiteral("Picture: \ufffc after. text, xy."));
  const std::vector<QTextImageFormat> images = Images(*document);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_DOUBLE_EQ(images[0].width(), 60);
  EXPECT_DOUBLE_EQ(images[0].height(), 45);
}

TEST(RtfReader, ControlWordsSymbolsAndDelimiters) {
  const std::pair<const char*, QString> rows[] = {
      {R"({\rtf1 \b bold\b0,x})", QStringLiteral("bold,x")},  // only a space is swallowed
      {R"({\rtf1 a\tab b\line c})", QStringLiteral("a\tb\u2028c")},
      {R"({\rtf1 \{\}\\ \~\-\_})", QStringLiteral("{}\\ \u00a0\u00ad\u2011")},
      {R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
       QStringLiteral("\u2014\u2013\u2022\u2018\u2019\u201c\u201d")},
      {R"({\rtf1 a\unknownword12 b\xyz-4c})", QStringLiteral("abc")},
      {"{\\rtf1 a\\\nb}", QStringLiteral("a\nb")},  // backslash before a line break ends a paragraph
      {"{\\rtf1 a\r\nb\n\rc}", QStringLiteral("abc")},
      {R"({\rtf1 {\*\unknown skipped {nested}}{\info{\title T}}{\stylesheet{\s1 Heading;}}shown})",
       QStringLiteral("shown")},
      {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", QStringLiteral("link")},
      {R"({\rtf1 a{\v hidden}b})", QStringLiteral("ab")},
      {R"({\rtf1 \u1241?\u-1?})", QStringLiteral("\u04d9\uffff")},
  };
  for (const auto& [rtf, text] : rows) EXPECT_EQ(Text(*Read(rtf)), text) << rtf;
}

TEST(RtfReader, CharacterFormattingFollowsGroups) {
  // The colour table starts with an empty entry, the automatic colour at index 0. So \cf1 is the
  // red and \highlight2 the green. Font sizes are in half-points: \fs40 gives 20 points.
  const auto document = Read(
      R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;\red0\green128\blue0;})"
      R"(\f0 {\b\i\ul\strike\fs40\cf1\highlight2 all}none \cb2 back\plain\f1 plain{\b b\ulnone u\b0 n}e})");
  const QTextCharFormat all = FormatOf(*document, QStringLiteral("all"));
  EXPECT_EQ(all.fontWeight(), QFont::Bold);
  EXPECT_TRUE(all.fontItalic());
  EXPECT_TRUE(all.fontUnderline());
  EXPECT_TRUE(all.fontStrikeOut());
  EXPECT_DOUBLE_EQ(all.fontPointSize(), 20);
  EXPECT_EQ(all.foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(all.background().color(), QColor(0, 128, 0));
  EXPECT_EQ(all.fontFamilies().toStringList(), QStringList{"Arial"});

  // The closing brace restores the state from before the group, which had neither size nor colour.
  // The properties must be absent, not merely set back to some default value.
  const QTextCharFormat none = FormatOf(*document, QStringLiteral("none"));
  EXPECT_NE(none.fontWeight(), QFont::Bold);
  EXPECT_FALSE(none.fontItalic() || none.fontUnderline() || none.fontStrikeOut());
  EXPECT_FALSE(none.hasProperty(QTextFormat::FontPointSize));
  EXPECT_FALSE(none.hasProperty(QTextFormat::ForegroundBrush));
  // \cb and \highlight both end up as the background brush.
  EXPECT_EQ(FormatOf(*document, QStringLiteral("back")).background().color(), QColor(0, 128, 0));

  // \plain clears the background set by \cb2, and the \f1 after it chooses the font anew. The
  // order matters: a font chosen before \plain would be lost.
  const QTextCharFormat plain = FormatOf(*document, QStringLiteral("plain"));
  EXPECT_FALSE(plain.hasProperty(QTextFormat::BackgroundBrush));
  EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{"Courier New"});
  EXPECT_EQ(FormatOf(*document, QStringLiteral("bu")).fontWeight(), QFont::Bold);
  EXPECT_NE(FormatOf(*document, QStringLiteral("ne")).fontWeight(), QFont::Bold);
}

TEST(RtfReader, ParagraphFormatting) {
  // Paragraph properties stay in force from one \par to the next until \pard resets them, so \qr
  // and \qj each replace the alignment before them, and the last paragraph has to come out with no
  // margin.
  const auto document = Read(
      R"({\rtf1\pard\qc centre\par\qr right\par\qj\li720\ri360\fi-360\sb240\sa120 just\par)"
      R"(\pard plain\par})");
  // Four paragraphs, each ended by \par, give four blocks: the last \par must not leave an empty
  // block at the end.
  EXPECT_EQ(Text(*document), QStringLiteral("centre\nright\njust\nplain"));
  EXPECT_EQ(BlockFormatOf(*document, QStringLiteral("centre")).alignment(), Qt::AlignHCenter);
  EXPECT_EQ(BlockFormatOf(*document, QStringLiteral("right")).alignment(), Qt::AlignRight);
  const QTextBlockFormat just = BlockFormatOf(*document, QStringLiteral("just"));
  EXPECT_EQ(just.alignment(), Qt::AlignJustify);
  // RTF measures in twips, 1440 to the inch, and the document in pixels at 96 to the inch, so 15
  // twips make a pixel: 720 / 15 = 48, 360 / 15 = 24, 240 / 15 = 16 and 120 / 15 = 8. The negative
  // \fi gives a hanging first line.
  EXPECT_DOUBLE_EQ(just.leftMargin(), 48);
  EXPECT_DOUBLE_EQ(just.rightMargin(), 24);
  EXPECT_DOUBLE_EQ(just.textIndent(), -24);
  EXPECT_DOUBLE_EQ(just.topMargin(), 16);
  EXPECT_DOUBLE_EQ(just.bottomMargin(), 8);
  const QTextBlockFormat plain = BlockFormatOf(*document, QStringLiteral("plain"));
  EXPECT_EQ(plain.alignment(), Qt::AlignLeft);
  EXPECT_DOUBLE_EQ(plain.leftMargin(), 0);
}

TEST(RtfReader, FormatChangesOnlyWhereTheStateChanges) {
  // Neither the empty groups nor {\b} changes the format of any character, and \b0 switches off
  // what is already off. So a to f share one fragment, and only the italic g, and the return from
  // it, start new ones.
  const auto document = Read(R"({\rtf1 abc{}d{\b}e{\b0 f}{\i g}h})");
  const QTextBlock block = document->begin();
  std::vector<QString> fragments;
  for (auto it = block.begin(); !it.atEnd(); ++it) fragments.push_back(it.fragment().text());
  EXPECT_EQ(fragments, (std::vector<QString>{"abcdef", "g", "h"}));
}

TEST(RtfReader, TablesWithWordStyleRows) {
  // Word's layout: the row definition first, \cell ends each cell without
  // \par, and text follows the table.
  const auto document = Read(
      R"({\rtf1 before\par\trowd\trleft100\cellx1600\cellx4600)"
      R"(\pard\intbl one\cell\pard\intbl\qc two\par lines\cell\row)"
      R"(\trowd\cellx1500\cellx4500\cellx6000\pard\intbl three\cell\cell five\cell\row)"
      R"(\pard after\par})");
  // The two rows have their own definitions, with two and three cells, but follow each other
  // directly and so form one table. It takes the width of the widest row, which leaves cell (0, 2)
  // empty. In the second row, two \cell in succession make the empty middle cell.
  const std::vector<QTextTable*> tables = Tables(*document);
  ASSERT_EQ(tables.size(), 1u);
  QTextTable* table = tables[0];
  ASSERT_EQ(table->rows(), 2);
  ASSERT_EQ(table->columns(), 3);
  EXPECT_EQ(CellText(table, 0, 0), QStringLiteral("one"));
  EXPECT_EQ(CellText(table, 0, 1), QStringLiteral("two\nlines"));
  EXPECT_EQ(CellText(table, 0, 2), QString());
  EXPECT_EQ(CellText(table, 1, 0), QStringLiteral("three"));
  EXPECT_EQ(CellText(table, 1, 1), QString());
  EXPECT_EQ(CellText(table, 1, 2), QStringLiteral("five"));
  // \qc holds for the second cell alone, since each cell here starts with \pard.
  EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().blockFormat().alignment(), Qt::AlignHCenter);

  const QList<QTextLength> widths = table->format().columnWidthConstraints();
  ASSERT_GE(widths.size(), 2);
  // A column's width is the distance between right edges, with \trleft as the first left edge:
  // (1600 - 100) / 15 = 100 and (4600 - 1600) / 15 = 200.
  EXPECT_DOUBLE_EQ(widths[0].rawValue(), 100);
  EXPECT_DOUBLE_EQ(widths[1].rawValue(), 200);

  EXPECT_EQ(Text(*document).section(u'\n', 0, 0), QStringLiteral("before"));
  EXPECT_TRUE(Text(*document).endsWith(QStringLiteral("\nafter"))) << Text(*document).toStdString();
  // The first position behind the table must already belong to "after". An empty paragraph between
  // them would show up here.
  EXPECT_EQ(document->find(QStringLiteral("after")).block().position(),
            table->lastPosition() + 1);
}

TEST(RtfReader, TwoTablesApartStayApart) {
  // The paragraph in between is what separates the tables; rows that follow each other directly
  // would join into one.
  const auto document = Read(
      R"({\rtf1\trowd\cellx1000\intbl a\cell\row\pard between\par\trowd\cellx1000\intbl b\cell\row})");
  const std::vector<QTextTable*> tables = Tables(*document);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(CellText(tables[0], 0, 0), QStringLiteral("a"));
  EXPECT_EQ(CellText(tables[1], 0, 0), QStringLiteral("b"));
  EXPECT_TRUE(Text(*document).contains(QStringLiteral("between")));
}

TEST(RtfReader, PictureKindsAndSizes) {
  QImage source(5, 2, QImage::Format_RGB32);
  source.fill(Qt::red);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "PNG");
  }
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "JPEG");
  }
  // The goal size is in twips and the scale in percent: 300 / 15 = 20 at 200 % gives 40 wide, and
  // 150 / 15 = 10 at 50 % gives 5 high. The third picture holds good PNG bytes but is declared a
  // metafile: the declared kind decides, so it must not appear.
  const QByteArray rtf = "{\\rtf1 {\\pict\\pngblip " + png.toHex() + "}" +
                         "{\\pict\\jpegblip\\picwgoal300\\pichgoal150\\picscalex200\\picscaley50 " + jpeg.toHex() +
                         "}" + "{\\pict\\wmetafile8\\picwgoal300 " + png.toHex() + "}" +
                         "{\\pict\\emfblip 0102}end}";
  const auto document = Read(rtf);
  const std::vector<QTextImageFormat> images = Images(*document);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_DOUBLE_EQ(images[0].width(), 5);  // no goal: the picture's own pixels
  EXPECT_DOUBLE_EQ(images[0].height(), 2);
  EXPECT_DOUBLE_EQ(images[1].width(), 40);
  EXPECT_DOUBLE_EQ(images[1].height(), 5);
  // Goal and scale change the size in the format, not the stored picture.
  EXPECT_EQ(document->resource(QTextDocument::ImageResource, QUrl(images[1].name())).value<QImage>().size(),
            QSize(5, 2));
  EXPECT_EQ(Text(*document), QStringLiteral("\ufffc\ufffcend"));
}

// Damaged input ends, keeps the text that could be read and does not grow.
TEST(RtfReader, MalformedInputShowsWhatCouldBeRead) {
  // A million nested groups would use up the call stack of a reader that recurses once per group.
  // The text at the deepest level and the text after the closing braces both have to come through.
  const QByteArray deep = "{\\rtf1 start" + QByteArray(1'000'000, '{') + "deep" + QByteArray(1'000'000, '}') + " end}";
  QByteArray deepFormatting = "{\\rtf1 ";
  // Each level sets another size, from \fs10 to \fs99 and round again, so that each has a state to
  // save. The groups are never closed.
  for (int i = 0; i < 2000; ++i) deepFormatting += "{\\b\\fs" + QByteArray::number(i % 90 + 10) + ' ';
  deepFormatting += "x";
  QByteArray garbage = "{\\rtf1 start ";
  // A fixed seed makes the garbage the same on each run, so a failure can be repeated. The product
  // wraps at 32 bits, which is well defined for unsigned values. Bits 16 to 23 are taken because
  // the low bits of such a generator repeat after short periods.
  quint32 seed = 12345;
  for (int i = 0; i < 100000; ++i) {
    seed = seed * 1103515245 + 12345;
    garbage += char(seed >> 16);
  }
  QByteArray manyCells = "{\\rtf1\\trowd";
  for (int i = 1; i <= 200; ++i) manyCells += "\\cellx" + QByteArray::number(i * 100);
  manyCells += "\\intbl";
  for (int i = 0; i < 200; ++i) manyCells += " c" + QByteArray::number(i) + "\\cell";
  manyCells += "\\row}";

  struct Case {
    const char* name;
    QByteArray rtf;
    std::vector<QString> shown;
  };
  const Case cases[] = {
      {"extra closing braces", "{\\rtf1 one}} two}", {"one two"}},
      {"unclosed groups", "{\\rtf1 {\\b bold {\\i deeper", {"bold deeper"}},
      {"truncated control word", "{\\rtf1 text\\pa", {"text"}},
      {"truncated hex", "{\\rtf1 ab\\'4", {"ab"}},
      {"hex that is no hex", "{\\rtf1 a\\'zzb}", {"azzb"}},
      {"NUL bytes", QByteArray("{\\rtf1 a\0b\0c}", 13), {"abc"}},
      {"deep nesting", deep, {"start", "deep end"}},
      {"formatting beyond the depth bound", deepFormatting, {"x"}},
      {"huge \\bin", "{\\rtf1 a\\bin2147483647 b}", {"a"}},
      {"\\bin beyond int", "{\\rtf1 a\\bin99999999999999999999 b}", {"a"}},
      {"\\uc beyond the text", "{\\rtf1 {\\uc1000 \\u601 abc}def}", {"\u0259def"}},
      {"\\u beyond 16 bits", "{\\rtf1 \\u99999999999 ?a}", {"a"}},
      {"lone surrogates", "{\\rtf1 \\u-10179?x \\u-8694?y}", {"\ufffdx \ufffdy"}},
      {"unterminated picture hex", "{\\rtf1 a{\\pict\\pngblip 89504e4", {"a"}},
      {"picture of garbage", "{\\rtf1 {\\pict\\pngblip 0011zz}ok}", {"ok"}},
      {"unterminated skipped group", "{\\rtf1 a{\\*\\x b{{", {"a"}},
      {"destination word at the top", "{\\rtf1 \\fonttbl\\colortbl\\pict\\info top}", {"top"}},
      {"cell without a table", "{\\rtf1 a\\cell b\\row c}", {"a", "b", "c"}},
      {"row never ended", "{\\rtf1\\trowd\\cellx100\\intbl a\\cell b", {"a", "b"}},
      {"out-of-range numbers", "{\\rtf1\\fs99999999\\li-99999999\\cf99999\\f-5 big\\par}", {"big"}},
      {"many cells", manyCells, {"c0", "c63", "c199"}},
      {"garbage", garbage, {"start"}},
  };
  for (const Case& c : cases) {
    const auto document = Read(c.rtf);
    const QString text = Text(*document);
    // Checks that each string occurs, not that nothing else does, because the remaining text of
    // damaged input is left open. The message shows the first 200 characters, as some of these
    // documents are huge.
    for (const QString& shown : c.shown) EXPECT_TRUE(text.contains(shown)) << c.name << ": " << text.left(200).toStdString();
  }
}

TEST(RtfReader, RecognisesRtfByItsStart) {
  // White space and a UTF-8 byte order mark may come before the opening brace, but nothing may
  // stand between brace and control word. The word is matched with its case, and needs no version
  // digit after it.
  const std::pair<QByteArray, bool> rows[] = {
      {"{\\rtf1\\ansi x}", true},
      {" \r\n\t{\\rtf1 x}", true},
      {"\xef\xbb\xbf{\\rtf1 x}", true},
      {"{\\rtf", true},
      {"{\\RTF1 x}", false},
      {"x{\\rtf1}", false},
      {"{ \\rtf1}", false},
      {"", false},
  };
  for (const auto& [bytes, rtf] : rows) EXPECT_EQ(LooksLikeRtf(bytes), rtf) << bytes.toStdString();
}

TEST(RtfReader, HelpFileThatIsNoRtfIsPlainText) {
  // Bytes f0 and later can't continue the UTF-8 sequence that cf begins, so the third row is not
  // UTF-8 and is read as Windows-1251. The UTF-16 row needs its length, 2 bytes of mark and 5
  // characters of 2 bytes, as it contains NULs.
  const std::pair<QByteArray, QString> rows[] = {
      {"Plain {\\b text}\r\nline two", QStringLiteral("Plain {\\b text}\nline two")},
      {QStringLiteral("Kömək: ə").toUtf8(), QStringLiteral("Kömək: ə")},
      {"\xcf\xf0\xe8\xe2\xe5\xf2", QStringLiteral("Привет")},  // Windows-1251
      {QByteArray("\xff\xfe{\0\\\0r\0t\0f\0", 12), QStringLiteral("{\\rtf")},  // UTF-16 LE text is no RTF
  };
  for (const auto& [bytes, text] : rows) {
    QTextDocument document;
    LoadHelpDocument(bytes, document);
    EXPECT_EQ(document.toPlainText(), text);
    // In the first row the \b has to appear as typed characters and must not act as markup.
    EXPECT_FALSE(document.begin().charFormat().fontWeight() == QFont::Bold);
  }
  QTextDocument document;
  // A byte order mark and white space together still lead to the RTF reader, through the same
  // entry point as plain text.
  LoadHelpDocument("\xef\xbb\xbf \r\n{\\rtf1 {\\b rich}}", document);
  EXPECT_EQ(document.toPlainText(), QStringLiteral("rich"));
  EXPECT_EQ(FormatOf(document, QStringLiteral("rich")).fontWeight(), QFont::Bold);
}

TEST(RtfReader, ReadingReplacesTheDocument) {
  QTextDocument document;
  document.setPlainText(QStringLiteral("old text"));
  ReadRtf("{\\rtf1 new}", document);
  EXPECT_EQ(document.toPlainText(), QStringLiteral("new"));
  // Undo works for later edits, but the reading itself leaves no undo step, so a user can't undo
  // back to the old text.
  EXPECT_TRUE(document.isUndoRedoEnabled());
  EXPECT_FALSE(document.isUndoAvailable());
}


// What a view lays out at once is bounded: a longer paragraph or table is
// cut, with the note where its rest would be, and a long word gets invisible
// break opportunities; anything within the bounds is kept whole.
class ReadingBounds : public ::testing::Test {
 protected:
  static constexpr int kPiece = rtf::kMaxPieceLength;
  static constexpr int kWord = rtf::kMaxWordLength;
  static constexpr QChar kBreak{0x200b};

  // A cut paragraph holds kPiece characters and then this note: the note comes on top of the bound
  // and is not counted in it.
  const QString note = QStringLiteral("[cut]");

  // A paragraph of `length` characters in words of `word` letters.
  static QByteArray Letters(int length, int word) {
    QByteArray text(length, 'a');
    // Steps by the word and its space: Letters(20, 9) has spaces at 9 and 19. Spaces depend on
    // position alone, so a shorter result is a prefix of a longer one, and Letters(kPiece, 9) is
    // what remains of any longer paragraph after the cut.
    for (int i = word; i < length; i += word + 1) text[i] = ' ';
    return text;
  }

  // A table of `rows` rows of `columns` cells, each holding its row number.
  static QByteArray Table(int rows, int columns) {
    QByteArray rtf;
    // The row number in each cell lets a test see which rows were kept. The space after \cell and
    // \row ends the control word and adds no text.
    for (int row = 0; row < rows; ++row) {
      rtf += "\\trowd";
      for (int cell = 1; cell <= columns; ++cell) rtf += "\\cellx" + QByteArray::number(cell * 100);
      rtf += "\\intbl ";
      for (int cell = 0; cell < columns; ++cell) rtf += "r" + QByteArray::number(row) + "\\cell ";
      rtf += "\\row ";
    }
    return rtf;
  }
};

TEST_F(ReadingBounds, ParagraphsAndWordsBeyondTheBoundsAreCutOrBroken) {
  struct Case {
    const char* name;
    QByteArray text;
    int cuts;
    QString shown;  // the first paragraph as shown
  };
  const QString smile = QStringLiteral("😊");
  // Lengths count UTF-16 units, yet a pair that starts within a bound is kept whole: kPiece - 1
  // letters and the smiley make kPiece + 1 units without a cut. A break is added only if the word
  // goes on, so kWord letters get none and 2 * kWord + 1 get two. Text dropped behind a cut, even
  // with a format change or \line in it, counts as one cut.
  const Case cases[] = {
      {"paragraph at the bound", Letters(kPiece, 9), 0, QString::fromLatin1(Letters(kPiece, 9))},
      {"paragraph beyond it", Letters(kPiece + 1, 9), 1, QString::fromLatin1(Letters(kPiece, 9)) + note},
      {"paragraph far beyond it", Letters(3 * kPiece, 9) + "{\\b x}\\line y", 1,
       QString::fromLatin1(Letters(kPiece, 9)) + note},
      {"surrogate pair across the bound", Letters(kPiece - 1, 9) + "\\u-10179?\\u-8694?", 0,
       QString::fromLatin1(Letters(kPiece - 1, 9)) + smile},
      {"word at the bound", QByteArray(kWord, 'w'), 0, QString(kWord, u'w')},
      {"word beyond it", QByteArray(2 * kWord + 1, 'w') + " x", 0,
       QString(kWord, u'w') + kBreak + QString(kWord, u'w') + kBreak + QStringLiteral("w x")},
      {"surrogate pair across a word's bound", QByteArray(kWord - 1, 'w') + "\\u-10179?\\u-8694?x", 0,
       QString(kWord - 1, u'w') + smile + kBreak + u'x'},
      {"word across format changes", QByteArray(kWord, 'w') + "{\\b b}", 0, QString(kWord, u'w') + kBreak + u'b'},
  };
  for (const Case& c : cases) {
    QTextDocument document;
    EXPECT_EQ(ReadRtf("{\\rtf1 " + c.text + "\\par next}", document, note), c.cuts) << c.name;
    const QString first = document.begin().text();
    // Size and equality are checked apart so that a failure prints a number and the last 40
    // characters instead of two very long strings.
    EXPECT_EQ(first.size(), c.shown.size()) << c.name;
    EXPECT_TRUE(first == c.shown) << c.name << ": ends in " << first.right(40).toStdString();
    // The cut ends with its paragraph; the next one starts with a fresh count.
    EXPECT_EQ(document.lastBlock().text(), QStringLiteral("next")) << c.name;
  }
}

TEST_F(ReadingBounds, TheNoteStandsApartFromTheTextItFollows) {
  QTextDocument document;
  // White text of one point (\fs2) surrounds the cut. A note that took over this format could not
  // be read.
  ReadRtf("{\\rtf1{\\colortbl;\\red255\\green255\\blue255;}\\cf1\\fs2 " + Letters(kPiece + 5, 9) + "}", document, note);
  const QTextCharFormat format = FormatOf(document, note);
  EXPECT_TRUE(format.fontItalic());
  EXPECT_NE(format.foreground().color(), QColor(Qt::white));
  EXPECT_FALSE(format.hasProperty(QTextFormat::FontPointSize));
}

TEST_F(ReadingBounds, TablesBeyondTheBoundKeepTheirFirstRows) {
  struct Case {
    const char* name;
    QByteArray rtf;
    int rows;
    int columns;
    int cuts;
  };
  // Rows of one declared cell that a late row widens to 64.
  QByteArray widened = Table(500, 1) + "\\trowd\\cellx100\\intbl ";
  // The table is a rectangle, so this one row widens all 501 rows to 64 columns: 501 cells would
  // fit, 501 * 64 = 32,064 do not. The rows to keep can thus be settled only when the widest row
  // is known.
  for (int cell = 0; cell < 64; ++cell) widened += "w\\cell ";
  widened += "\\row ";
  // 100 rows of 10 fit and 101 do not, which puts the bound between 1,000 and 1,009 cells. Whole
  // rows are kept, so the division rounds down: with 64 columns, 15 rows make 960 cells, and a
  // 16th would make 1,024.
  const Case cases[] = {
      {"cells at the bound", Table(100, 10), 100, 10, 0},
      {"1,000 rows of 64 cells", Table(1000, 64), rtf::kMaxTableCells / 64, 64, 1},
      {"one row more than fits", Table(101, 10), 100, 10, 1},
      {"a late row wider than the others", widened, rtf::kMaxTableCells / 64, 64, 1},
  };
  for (const Case& c : cases) {
    QTextDocument document;
    EXPECT_EQ(ReadRtf("{\\rtf1 " + c.rtf + "\\pard after}", document, note), c.cuts) << c.name;
    const std::vector<QTextTable*> tables = Tables(document);
    ASSERT_EQ(tables.size(), 1u) << c.name;
    EXPECT_EQ(tables[0]->rows(), c.rows) << c.name;
    EXPECT_EQ(tables[0]->columns(), c.columns) << c.name;
    // The last remaining row carries its own number, so the rows dropped are those at the end.
    EXPECT_EQ(CellText(tables[0], c.rows - 1, 0), "r" + QString::number(c.rows - 1)) << c.name;
    // The note follows the table in a paragraph of its own.
    QStringList after;
    for (QTextBlock block = document.findBlock(tables[0]->lastPosition() + 1); block.isValid(); block = block.next())
      after.append(block.text());
    const QStringList expected = c.cuts ? QStringList{note, QStringLiteral("after")} : QStringList{"after"};
    EXPECT_EQ(after, expected) << c.name;
  }
}

TEST_F(ReadingBounds, TheTextOfATableCountsAsOnePiece) {
  QTextDocument document;
  // The first cell uses half of the piece, and the second is cut after the other half. The second
  // row has no \trowd and goes on with the cells defined before.
  const QByteArray rtf = "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl " + Letters(kPiece / 2, 9) + "\\cell " +
                         Letters(kPiece, 9) + "\\cell\\row\\intbl dropped\\cell kept\\cell\\row\\pard after}";
  EXPECT_EQ(ReadRtf(rtf, document, note), 1);
  const std::vector<QTextTable*> tables = Tables(document);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0]->rows(), 2);
  EXPECT_TRUE(CellText(tables[0], 0, 0) == QString::fromLatin1(Letters(kPiece / 2, 9)));
  // kPiece - kPiece / 2 is the exact remainder for an odd bound too. The note stands within the
  // cell where the text ran out.
  EXPECT_TRUE(CellText(tables[0], 0, 1) == QString::fromLatin1(Letters(kPiece - kPiece / 2, 9)) + note);
  // Text after the cut is dropped, but its cells stay, so the table keeps its shape, and all of it
  // counts as one cut.
  EXPECT_EQ(CellText(tables[0], 1, 0), QString());
  EXPECT_EQ(CellText(tables[0], 1, 1), QString());
  EXPECT_TRUE(document.lastBlock().text() == QStringLiteral("after"));
  // The next table is a piece of its own.
  EXPECT_EQ(ReadRtf("{\\rtf1 " + Table(2, 2) + Table(2, 2) + "}", document, note), 0);
}

// A document of too many paragraphs, tables or cells ends in the note.
TEST_F(ReadingBounds, DocumentsBeyondTheBoundsAreCut) {
  QByteArray paragraphs;
  // Exactly as many paragraphs as the bound allows. The last \par opens no further block, so
  // nothing is cut.
  for (int i = 0; i < rtf::kMaxDocumentBlocks; ++i) paragraphs += "p\\par ";
  QByteArray emptyParagraphs;
  while (emptyParagraphs.size() < 60'000'000) emptyParagraphs += "\\par ";
  QByteArray tables;
  // The paragraph after each table keeps the tables apart; without it they would join into one and
  // the number of tables would not grow.
  for (int i = 0; i < rtf::kMaxDocumentTables + 5; ++i) tables += Table(1, 1) + "\\pard b\\par ";
  QByteArray cells;
  // A cell holds at least one block, so these tables reach the block bound through their cells,
  // long before the paragraphs between them would.
  for (int i = 0; i < 2 * rtf::kMaxDocumentBlocks / rtf::kMaxTableCells; ++i) cells += Table(100, 10) + "\\pard b\\par ";
  struct Case {
    const char* name;
    QByteArray rtf;
    int cuts;
    int maxTables;
  };
  const Case cases[] = {
      {"paragraphs at the bound", paragraphs, 0, 0},
      {"60 MB of empty paragraphs", emptyParagraphs, 1, 0},
      {"too many tables", tables, 1, rtf::kMaxDocumentTables},
      {"too many cells", cells, 1, rtf::kMaxDocumentBlocks / rtf::kMaxTableCells + 1},
  };
  for (const Case& c : cases) {
    QTextDocument document;
    EXPECT_EQ(ReadRtf("{\\rtf1 " + c.rtf + "}", document, note), c.cuts) << c.name;
    // A table begun just below the block bound may still bring its full number of cells, hence the
    // allowance on top.
    EXPECT_LE(document.blockCount(), rtf::kMaxDocumentBlocks + rtf::kMaxTableCells + 1) << c.name;
    EXPECT_LE(int(Tables(document).size()), c.maxTables) << c.name;
    // Holds both ways: a cut document ends in the note, and one that was not cut must not show it.
    EXPECT_EQ(document.lastBlock().text().endsWith(note), c.cuts > 0) << c.name;
  }
}

TEST_F(ReadingBounds, PlainTextLinesAreParagraphs) {
  struct Case {
    const char* name;
    QByteArray text;
    int cuts;
    QString shown;
  };
  // \r, \n and \r\n each end one line, so Windows files don't reach the bound at half the lines.
  // kMaxDocumentBlocks lines need one line end fewer, hence the - 1. U+2028 ends no paragraph
  // here: the y behind it is lost with the cut line. The count of a long word starts again on each
  // line.
  const Case cases[] = {
      {"lines at the bound", Letters(kPiece, 9) + "\r\n" + Letters(kPiece, 9), 0,
       QString::fromLatin1(Letters(kPiece, 9) + "\n" + Letters(kPiece, 9))},
      {"a line beyond it", "x\r" + Letters(kPiece + 7, 9) + "\ny", 1,
       QString::fromLatin1("x\n" + Letters(kPiece, 9)) + note + QStringLiteral("\ny")},
      {"a line far beyond it", Letters(3 * kPiece, 9) + "\u2028y", 1, QString::fromLatin1(Letters(kPiece, 9)) + note},
      {"a long word", QByteArray(kWord + 1, 'w'), 0, QString(kWord, u'w') + kBreak + u'w'},
      {"words at the bound", QByteArray(kWord, 'w') + "\n" + QByteArray(kWord, 'w'), 0,
       QString(kWord, u'w') + u'\n' + QString(kWord, u'w')},
      {"lines at the document's bound", QByteArray(rtf::kMaxDocumentBlocks - 1, '\n') + "z", 0,
       QString(rtf::kMaxDocumentBlocks - 1, u'\n') + u'z'},
      {"Windows lines at the document's bound", QByteArray("z\r\n").repeated(rtf::kMaxDocumentBlocks - 1) + "z", 0,
       QStringLiteral("z\n").repeated(rtf::kMaxDocumentBlocks - 1) + u'z'},
      {"60 MB of line ends", "z" + QByteArray(60'000'000, '\n'), 1,
       u'z' + QString(rtf::kMaxDocumentBlocks - 1, u'\n') + note},
  };
  for (const Case& c : cases) {
    QTextDocument document;
    // The 60 MB of line ends are reported as a single cut, with the note in the last block that
    // the bound allows.
    EXPECT_EQ(LoadHelpDocument(c.text, document, note), c.cuts) << c.name;
    const QString shown = document.toPlainText();
    EXPECT_EQ(shown.size(), c.shown.size()) << c.name;
    EXPECT_TRUE(shown == c.shown) << c.name << ": ends in " << shown.right(40).toStdString();
  }
}

}  // namespace
}  // namespace telvaro
