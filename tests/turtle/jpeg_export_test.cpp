/*
 * Saves one synthetic drawing through SaveJpeg and SavePng into temporary folders and checks the
 * files by reading them back with Qt. Drawing supplies the picture, Near absorbs the loss of JPEG
 * coding, and Contents gives the raw bytes that show whether a failed save left the old file
 * alone. Each test has its own QTemporaryDir, so no file carries over from one to another.
 */
#include "turtle/jpeg_export.h"
#include "turtle/png_export.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

namespace telvaro {
namespace {

// JPEG is lossy, so each channel may be off by up to 12: a red of 243 still matches 255, while 242
// does not.
bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
         std::abs(qBlue(a) - qBlue(b)) <= 12;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage Drawing() {
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 100; y < 300; ++y) {
    for (int x = 100; x < 300; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  }
  for (int y = 400; y < 500; ++y) {
    for (int x = 500; x < 700; ++x) image.setPixel(x, y, qRgb(0, 0, 128));
  }
  return image;
}

TEST(JpegExport, WritesAPictureThatReadsBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("drawing.jpg");
  QString error;
  ASSERT_TRUE(SaveJpeg(Drawing(), path, &error)) << error.toStdString();
  const QByteArray bytes = Contents(path);
  ASSERT_GT(bytes.size(), 4);
  EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xD8"));
  // A JFIF file starts with a two-byte start marker, a two-byte APP0 marker and a two-byte length,
  // which puts the identifier at offset 6.
  EXPECT_EQ(bytes.mid(6, 4), QByteArray("JFIF"));
  EXPECT_EQ(bytes.right(2), QByteArray("\xFF\xD9"));

  const QImage back(path, "JPG");
  ASSERT_EQ(back.size(), QSize(800, 600));
  // The samples lie well inside flat areas, away from edges where JPEG smears colours. The last is
  // the bottom right corner pixel.
  EXPECT_TRUE(Near(back.pixel(200, 200), qRgb(255, 0, 0)));
  EXPECT_TRUE(Near(back.pixel(600, 450), qRgb(0, 0, 128)));
  EXPECT_TRUE(Near(back.pixel(50, 50), qRgb(255, 255, 255)));
  EXPECT_TRUE(Near(back.pixel(799, 599), qRgb(255, 255, 255)));
}

TEST(JpegExport, ReplacesAnExistingFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("old.jpg");
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older file");
  // Closing flushes the old text and releases the file before SaveJpeg replaces it.
  old.close();
  ASSERT_TRUE(SaveJpeg(Drawing(), path, nullptr));
  EXPECT_EQ(QImage(path, "JPG").size(), QSize(800, 600));
}

TEST(JpegExport, FailuresLeaveNoFileBehind) {
  QTemporaryDir dir;
  QString error;
  const QString missing = dir.filePath("no such folder/drawing.jpg");
  EXPECT_FALSE(SaveJpeg(Drawing(), missing, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(missing));

  // An image libjpeg refuses keeps the file that was there.
  const QString path = dir.filePath("kept.jpg");
  ASSERT_TRUE(SaveJpeg(Drawing(), path, nullptr));
  const QByteArray before = Contents(path);
  // The first failure filled this string; clearing it ties the check below to the second failure
  // alone.
  error.clear();
  EXPECT_FALSE(SaveJpeg(QImage(), path, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(Contents(path), before);
}

// PNG is the lossless choice beside JPEG: every pixel reads back as it was.
TEST(PngExport, WritesEveryPixelAndKeepsTheOldFileOnAFailure) {
  QTemporaryDir dir;
  QString error;
  const QString path = dir.filePath("drawing.png");
  ASSERT_TRUE(SavePng(Drawing(), path, &error)) << error.toStdString();
  // The PNG may load in another pixel format, so it is brought to the format of Drawing() before
  // comparing.
  EXPECT_TRUE(QImage(path).convertToFormat(QImage::Format_RGB32) == Drawing());

  const QByteArray before = Contents(path);
  EXPECT_FALSE(SavePng(QImage(), path, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(Contents(path), before);
  const QString missing = dir.filePath("no such folder/drawing.png");
  EXPECT_FALSE(SavePng(Drawing(), missing, &error));
  EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace
}  // namespace telvaro
