#include "music/symbol_font.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "music/melody.h"

namespace telvaro {
namespace {

QFont SymbolFont() {
  QFont font(SymbolFontFamily());
  font.setPixelSize(48);
  return font;
}

// The letter drawn black on white, large enough to tell symbols apart.
QImage Render(QChar letter) {
  QImage image(96, 96, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(SymbolFont());
  painter.setPen(Qt::black);
  painter.drawText(QPointF(16, 72), QString(letter));
  return image;
}

int InkedPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128;
  return count;
}

// Notes and rests in duration code order: "wdhjqiesWDHJQIES".
QString AllSymbolLetters() {
  QString letters;
  for (const bool rest : {false, true})
    for (int code = 0; code < kDurationCodeCount; ++code) letters += SymbolLetter(code, rest);
  return letters;
}

TEST(SymbolFont, LoadsFromTheResourcesUnderItsOwnName) {
  EXPECT_EQ(SymbolFontFamily(), QStringLiteral("Telvaro Notes"));
  EXPECT_EQ(SymbolFontFamily(), QStringLiteral("Telvaro Notes"));  // a second call registers nothing new
  EXPECT_EQ(QFontInfo(SymbolFont()).family(), QStringLiteral("Telvaro Notes"));
}

TEST(SymbolFont, HasAGlyphForEverySymbolLetterAndNothingElse) {
  ASSERT_EQ(AllSymbolLetters(), QStringLiteral("wdhjqiesWDHJQIES"));
  QFile file(QString::fromLatin1(kSymbolFontResource));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QRawFont raw(file.readAll(), 48);
  ASSERT_TRUE(raw.isValid());
  const QFontMetrics metrics(SymbolFont());
  for (const QChar letter : AllSymbolLetters()) {
    EXPECT_TRUE(raw.supportsCharacter(letter)) << char(letter.unicode());
    EXPECT_TRUE(metrics.inFont(letter)) << char(letter.unicode());
    EXPECT_GT(metrics.horizontalAdvance(letter), 0) << char(letter.unicode());
  }
  EXPECT_TRUE(raw.supportsCharacter(QLatin1Char(' ')));
  // Any other character would come from a fallback font; none may look like
  // part of a melody.
  for (const char other : {'a', 'x', 'A', 'X', '0', '.', 'r'})
    EXPECT_FALSE(raw.supportsCharacter(QLatin1Char(other))) << other;
}

TEST(SymbolFont, EveryLetterDrawsItsOwnSymbol) {
  const QString letters = AllSymbolLetters();
  QList<QImage> images;
  for (const QChar letter : letters) {
    images << Render(letter);
    EXPECT_GT(InkedPixels(images.last()), 20) << char(letter.unicode());
  }
  for (qsizetype a = 0; a < images.size(); ++a)
    for (qsizetype b = a + 1; b < images.size(); ++b)
      EXPECT_NE(images[a], images[b]) << char(letters[a].unicode()) << " and " << char(letters[b].unicode());
  EXPECT_EQ(InkedPixels(Render(QLatin1Char(' '))), 0);
}

TEST(SymbolFont, DottedValuesCarryTheirDotInTheirOwnGlyph) {
  // The dot belongs to the dotted letter's glyph, not to a zero-width mark
  // after it: the letter is wider and has more ink than its plain value.
  const QFontMetrics metrics(SymbolFont());
  const struct {
    char dotted;
    char plain;
  } pairs[] = {{'d', 'h'}, {'j', 'q'}, {'i', 'e'}, {'D', 'H'}, {'J', 'Q'}, {'I', 'E'}};
  for (const auto& pair : pairs) {
    EXPECT_GT(metrics.horizontalAdvance(QLatin1Char(pair.dotted)),
              metrics.horizontalAdvance(QLatin1Char(pair.plain)))
        << pair.dotted;
    EXPECT_GT(InkedPixels(Render(QLatin1Char(pair.dotted))), InkedPixels(Render(QLatin1Char(pair.plain))))
        << pair.dotted;
  }
}

}  // namespace
}  // namespace telvaro
