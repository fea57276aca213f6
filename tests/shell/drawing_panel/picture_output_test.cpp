// Save as picture and Print through the main window's commands.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include "shell/drawing_panel/drawing_panel.h"
#include "shell/drawing_panel/printing.h"
#include "shell/shell_fixture.h"
#include "support/small_disk.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

using PictureTest = ShellTest;

// Decodes a JPEG with libjpeg's own tool, as a real viewer would.
QImage DecodeWithDjpeg(const QString& jpeg) {
  // A null image stands for failure, and callers must check for it: djpeg did not start, did not
  // finish within ten seconds or ended with an error code.
  QProcess djpeg;
  // With -pnm and no output file djpeg writes the decoded pixels to standard output, so no second
  // file is needed.
  djpeg.start(QStringLiteral(TELVARO_DJPEG), {QStringLiteral("-pnm"), jpeg});
  if (!djpeg.waitForFinished(10000) || djpeg.exitCode() != 0) return {};
  return QImage::fromData(djpeg.readAllStandardOutput(), "PPM");
}

// Returns pdfinfo's report as text. A failed run is not told apart: it leaves the text without the
// expected fields, and the callers' matches fail on that.
QString PdfInfo(const QString& pdf) {
  QProcess info;
  info.start(QStringLiteral(TELVARO_PDFINFO), {pdf});
  info.waitForFinished(10000);
  return QString::fromUtf8(info.readAllStandardOutput());
}

TEST_F(PictureTest, SaveAsPictureWritesTheVisiblePartOfTheCanvas) {
  // A line inside the panel, and one far beyond it at x = 1500.
  Run(QStringLiteral("go 30,30 pendown go 130,30 penup go 1500,30 pendown go 1500,300"));
  const QString path = Path(QStringLiteral("Telvaro1.jpg"));
  // The answer is queued before the command is triggered, since the dialog is answered from this
  // list while the command runs.
  dialogs.saveAnswers = {path};
  Trigger("savePictureAction");
  ASSERT_EQ(dialogs.saveRequests.size(), 1u);
  EXPECT_EQ(dialogs.saveRequests[0].initialName, QStringLiteral("Telvaro1"));
  EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, QStringLiteral("jpg"));
  EXPECT_EQ(dialogs.saveRequests[0].filter, QStringLiteral("Jpg file (*.jpg)"));
  EXPECT_TRUE(dialogs.errors.isEmpty());

  const QImage picture = DecodeWithDjpeg(path);
  ASSERT_FALSE(picture.isNull());
  const QSize panel = form->drawingPanel()->size();
  // The size check below shows that the canvas was cut only if the panel is narrower than the
  // drawing, which reaches x = 1500.
  ASSERT_LT(panel.width(), 1500);
  EXPECT_EQ(picture.size(), panel);
  // JPEG is lossy, so grey levels are compared with wide limits instead of exact colours. (80, 30)
  // is the middle of the line from x = 30 to 130; (80, 60) lies 30 pixels below it.
  EXPECT_LT(qGray(picture.pixel(80, 30)), 100);  // the short line
  EXPECT_GT(qGray(picture.pixel(80, 60)), 200);  // white canvas
}

// PNG is lossless: the file holds exactly the pixels of the part of the
// canvas that the JPEG holds.
TEST_F(PictureTest, SaveAsPngKeepsEveryPixelOfTheVisiblePart) {
  form->useLanguage(Language::Russian);
  Run(QStringLiteral("go 30,30 pendown pencolor 4 go 130,31 penwidth 3 go 1500,300"));
  const QString path = Path(QStringLiteral("Telvaro1.png"));
  dialogs.saveAnswers = {path};
  // The chosen filter is given by its text, so it has to be the Russian one that goes with the
  // language set above.
  dialogs.filterAnswers = {QStringLiteral("Рисунок PNG (*.png)")};
  Trigger("savePictureAction");
  ASSERT_EQ(dialogs.saveRequests.size(), 1u);
  EXPECT_EQ(dialogs.saveRequests[0].moreFilters.value(0), QStringLiteral("Рисунок PNG (*.png)"));
  EXPECT_TRUE(dialogs.errors.isEmpty());
  ASSERT_TRUE(Bytes(path).startsWith("\x89PNG"));
  const QImage saved(path, "PNG");
  // QImage's comparison also takes the pixel format into account, and a PNG may load in another
  // one than RGB32, hence the conversion first.
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), form->turtle().VisiblePart());
}

// SVG holds the drawing as lines, over the same part of the canvas.
TEST_F(PictureTest, SaveAsSvgWritesTheLinesOfTheVisiblePart) {
  form->useLanguage(Language::English);
  Run(QStringLiteral("pencolor 4 pendown forward 100 right 90 forward 50"));
  const QString path = Path(QStringLiteral("Telvaro1.svg"));
  dialogs.saveAnswers = {path};
  dialogs.filterAnswers = {QStringLiteral("SVG vector picture (*.svg)")};
  Trigger("savePictureAction");
  ASSERT_EQ(dialogs.saveRequests.size(), 1u);
  // The whole list is compared, so the order of the additional filters counts too: PNG, then SVG.
  EXPECT_EQ(dialogs.saveRequests[0].moreFilters,
            QStringList({QStringLiteral("PNG picture (*.png)"), QStringLiteral("SVG vector picture (*.svg)")}));
  EXPECT_TRUE(dialogs.errors.isEmpty());
  const QString svg = QString::fromUtf8(Bytes(path));
  const QSize panel = form->drawingPanel()->size();
  EXPECT_TRUE(svg.contains(QStringLiteral("<svg"))) << svg.toStdString();
  // The closing quotes matter: the size must be plain numbers, without a unit and without further
  // digits.
  EXPECT_TRUE(svg.contains(QStringLiteral("width=\"%1\" height=\"%2\"").arg(panel.width()).arg(panel.height())))
      << svg.toStdString();
  // Pen colour 4 must arrive as red. Hex digits may be written in either case.
  EXPECT_TRUE(svg.contains(QStringLiteral("#ff0000"), Qt::CaseInsensitive)) << svg.toStdString();
}

// The name's extension decides the type; the filter decides for a name
// without a known one.
TEST_F(PictureTest, ThePictureTypeFollowsTheExtensionThenTheFilter) {
  Run(QStringLiteral("pendown forward 100"));
  const QString jpeg = QStringLiteral("Jpg file (*.jpg)");
  const QString png = QStringLiteral("PNG picture (*.png)");
  const QString svg = QStringLiteral("SVG vector picture (*.svg)");
  form->useLanguage(Language::English);
  const struct {
    const char* name;
    QString filter;
    // The bytes the file must start with. They tell the type really written, whatever the file is
    // called.
    QByteArray magic;
  } cases[] = {
      {"a.png", jpeg, "\x89PNG"},    {"b.PNG", jpeg, "\x89PNG"},     {"c.jpg", png, "\xFF\xD8\xFF"},
      {"d.jpeg", png, "\xFF\xD8\xFF"}, {"e.picture", png, "\x89PNG"}, {"f.picture", jpeg, "\xFF\xD8\xFF"},
      {"g", png, "\x89PNG"},      {"h.svg", png, "<?xml"},         {"i.picture", svg, "<?xml"},
      {"j.png", svg, "\x89PNG"},
  };
  // Each case has a file name of its own, so a file left by an earlier case cannot satisfy a later
  // one. For example, b.PNG with the JPEG filter must be PNG, as an upper-case extension counts;
  // e.picture has an unknown extension, so its PNG filter decides.
  for (const auto& c : cases) {
    const QString path = Path(QLatin1StringView(c.name));
    dialogs.saveAnswers = {path};
    dialogs.filterAnswers = {c.filter};
    Trigger("savePictureAction");
    EXPECT_TRUE(Bytes(path).startsWith(c.magic)) << c.name;
  }
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(PictureTest, CancellingThePictureDialogWritesNothing) {
  Run(QStringLiteral("pendown forward 100"));
  // A picture written anyway would land in the working folder under the
  // offered name, or beside the last picture: both are the scratch folder.
  const QString previous = Path(QStringLiteral("earlier.jpg"));
  dialogs.saveAnswers = {previous};
  Trigger("savePictureAction");
  ASSERT_TRUE(QFile::exists(previous));
  const QByteArray before = Bytes(previous);
  const QString workingFolder = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // An empty name is the answer of a cancelled dialog.
  dialogs.saveAnswers = {QString()};
  Trigger("savePictureAction");
  // Set back before the checks, so that neither a failing check nor a later test leaves the
  // process in the scratch folder.
  QDir::setCurrent(workingFolder);
  // Two requests show that the second command did reach its dialog; otherwise an unchanged folder
  // would prove nothing.
  EXPECT_EQ(dialogs.saveRequests.size(), 2u);
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("earlier.jpg")});
  EXPECT_EQ(Bytes(previous), before);
}

TEST_F(PictureTest, APictureThatCannotBeWrittenIsReported) {
  // The parent folder does not exist, so the file cannot be opened for writing.
  const QString path = Path(QStringLiteral("missing folder/p.jpg"));
  dialogs.saveAnswers = {path};
  Trigger("savePictureAction");
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(path));
}

TEST_F(PictureTest, APictureOnAFullDiskKeepsTheOldFile) {
  SmallDisk disk;
  const QString path = disk.Path(QStringLiteral("Telvaro1.jpg"));
  // Written before the disk is filled, as there would be no room for it afterwards.
  WriteBytes(path, QByteArray("old picture"));
  disk.Fill();
  Run(QStringLiteral("pendown forward 100"));
  dialogs.saveAnswers = {path};
  Trigger("savePictureAction");
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(path));
  EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("No space left on device"))) << dialogs.errors[0].toStdString();
  // The old bytes survive only if the save leaves the target alone until the new picture is
  // completely written.
  EXPECT_EQ(FileBytes(path), QByteArray("old picture"));
}

TEST_F(PictureTest, PrintWritesOneLandscapePageTitledQrafik) {
  const QString pdf = Path(QStringLiteral("print.pdf"));
  // The path is captured by copy, so the function does not depend on this test's local variable
  // when it is called.
  dialogs.printer = [pdf] {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    return printer;
  };
  Run(QStringLiteral("pendown repeat 4 [forward 100 right 90]"));
  Trigger("printAction");
  EXPECT_TRUE(dialogs.errors.isEmpty());
  const QString info = PdfInfo(pdf);
  // The line break at the end of each pattern pins the whole value: "Pages: 10" would not pass for
  // one page.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Qrafik\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
  const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  // pdfinfo gives width before height, so landscape means that the first number is the larger.
  EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
}

// No printer function is set in dialogs here, which stands for a system without printers.
TEST_F(PictureTest, PrintWithoutAPrinterSaysSo) {
  form->useLanguage(Language::English);
  Trigger("printAction");
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("No printer is installed.")});
}

// The quotient is rounded down: 600 / 96 = 6.25 gives 6 and 1200 / 96 = 12.5 gives 12. A printer
// coarser than the screen gives 0, as 72 / 96 = 0.75 does, and so does a screen resolution of 0,
// which cannot be divided by.
TEST(PrintScale, WholePrinterDotsPerScreenPixel) {
  EXPECT_EQ(PrintScale(600, 96), 6);
  EXPECT_EQ(PrintScale(1200, 96), 12);
  EXPECT_EQ(PrintScale(300, 96), 3);
  EXPECT_EQ(PrintScale(72, 96), 0);
  EXPECT_EQ(PrintScale(600, 0), 0);
}

// Each canvas pixel becomes a block of whole printer dots: at 600 dpi and a
// 96 ppi screen, 6 x 6 dots from the corner of the printable area.
TEST(PrintDrawing, EachCanvasPixelBecomesABlockOfWholeDots) {
  QImage canvas(20, 20, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  // Different x and y make swapped axes visible: at 6 dots per pixel the block starts at (18, 12),
  // not (12, 18).
  canvas.setPixel(3, 2, qRgb(0, 0, 0));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setResolution(600);
  ASSERT_TRUE(PrintDrawing(printer, canvas, 96));
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(printer.docName(), QStringLiteral("Qrafik"));

  // Read after printing, because PrintDrawing turns the page to landscape and the printable area's
  // corner depends on the orientation.
  const QPoint origin = printer.pageLayout().paintRectPixels(600).topLeft();
  QProcess render;
  // Rendering at the printer's 600 dpi makes one image pixel equal one dot. The crop starts at the
  // printable area's corner and spans 48 dots, the first 8 canvas pixels each way, which leaves
  // white around the block. With -gray and -singlefile the result is named page.pgm, without a
  // page number.
  render.start(QStringLiteral(TELVARO_PDFTOPPM),
               {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                QStringLiteral("-x"), QString::number(origin.x()), QStringLiteral("-y"), QString::number(origin.y()),
                QStringLiteral("-W"), QStringLiteral("48"), QStringLiteral("-H"), QStringLiteral("48"), pdf,
                dir.filePath(QStringLiteral("page"))});
  ASSERT_TRUE(render.waitForFinished(20000));
  const QImage page(dir.filePath(QStringLiteral("page.pgm")));
  ASSERT_FALSE(page.isNull());
  // The printable area's corner lies on a fraction of a dot, so the block
  // may start one dot either way of (18, 12).
  QRect block;
  // Uniting the dark dots gives their bounding rectangle, so a stray dark dot elsewhere in the
  // crop would enlarge it and fail the size check.
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) block |= QRect(x, y, 1, 1);
  EXPECT_EQ(block.size(), QSize(6, 6));
  // A distance of 2 allows one dot off on both axes at once, as at (19, 13).
  EXPECT_LE((block.topLeft() - QPoint(18, 12)).manhattanLength(), 2);
}

}  // namespace
}  // namespace telvaro::testing
