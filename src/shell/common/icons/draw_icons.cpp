// Draws the application's pictures: the twelve tool bar pictures (32 x 32),
// the window icon and the about window's product picture into the first
// folder; the desktop's icons (the application, program files and melody
// files, 16 to 256 pixels) into the second, laid out as the hicolor theme.
// Usage:
//   telvaro-draw-icons <pictures folder> <theme folder>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kInk(0x30, 0x30, 0x38);

// The width is in the painter's units, so it grows with the painter's scale: 1.2 on a page drawn
// at double size comes out as 2.4.
QPen Outline(qreal width = 1.2) { return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A sheet of paper with its top-right corner folded.
void Page(QPainter& p, QRectF r, QColor fill = Qt::white) {
  // The same length is used across and down, so the crease runs at 45 degrees. A page 19 wide
  // folds 6.08 units.
  const qreal fold = r.width() * 0.32;
  QPainterPath sheet;
  sheet.moveTo(r.topLeft());
  sheet.lineTo(r.right() - fold, r.top());
  sheet.lineTo(r.right(), r.top() + fold);
  sheet.lineTo(r.bottomRight());
  sheet.lineTo(r.bottomLeft());
  sheet.closeSubpath();
  p.setPen(Outline());
  p.setBrush(fill);
  p.drawPath(sheet);
  QPainterPath corner;
  // The path stays open: filling closes it by itself, and the missing side is the crease, which
  // the sheet's outline has already drawn.
  corner.moveTo(r.right() - fold, r.top());
  corner.lineTo(r.right() - fold, r.top() + fold);
  corner.lineTo(r.right(), r.top() + fold);
  p.setBrush(QColor(0xd8, 0xd8, 0xe0));
  p.drawPath(corner);
}

// Lines are a fixed 3.5 units apart, and the height of `r` plays no part, so the caller must pick
// a count that fits. Every second line is 3 units shorter: two lines from (11, 20) with width 10
// end at x 21 and x 18.
void TextLines(QPainter& p, QRectF r, int count) {
  p.setPen(QPen(QColor(0x70, 0x80, 0xa0), 1.2));
  for (int i = 0; i < count; ++i) {
    const qreal y = r.top() + i * 3.5;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right() - (i % 2) * 3, y));
  }
}

void DrawNew(QPainter& p) {
  // The tool bar pictures are drawn at one unit per pixel on a 32-unit square. Coordinates on
  // halves run through the middle of a pixel, which keeps thin upright and level lines from
  // smearing evenly over two.
  Page(p, QRectF(6.5, 3.5, 19, 25));
  p.setPen(QPen(QColor(0x2e, 0x9a, 0x3c), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(16, 12), QPointF(16, 22));
  p.drawLine(QPointF(11, 17), QPointF(21, 17));
}

// Painted from back to front: the rear of the folder, the sheet, then the front flap. The flap
// starts at y 15.5 and the sheet ends at 18.5, so the sheet seems to stand inside.
void DrawOpen(QPainter& p) {
  p.setPen(Outline());
  p.setBrush(QColor(0xd9, 0xa4, 0x2a));
  QPainterPath back;
  back.moveTo(3.5, 8.5);
  back.lineTo(11.5, 8.5);
  back.lineTo(14, 11);
  back.lineTo(26.5, 11);
  back.lineTo(26.5, 26.5);
  back.lineTo(3.5, 26.5);
  back.closeSubpath();
  p.drawPath(back);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(7.5, 6.5, 15, 12));
  p.setBrush(QColor(0xf6, 0xc8, 0x4c));
  QPainterPath front;
  front.moveTo(3.5, 26.5);
  front.lineTo(8, 15.5);
  front.lineTo(29.5, 15.5);
  front.lineTo(25.5, 26.5);
  front.closeSubpath();
  p.drawPath(front);
}

void DrawSave(QPainter& p) {
  p.setPen(Outline());
  p.setBrush(QColor(0x2f, 0x6d, 0xc4));
  QPainterPath disk;
  disk.moveTo(4.5, 4.5);
  disk.lineTo(24, 4.5);
  disk.lineTo(27.5, 8);
  disk.lineTo(27.5, 27.5);
  disk.lineTo(4.5, 27.5);
  disk.closeSubpath();
  p.drawPath(disk);
  p.setBrush(QColor(0xe8, 0xec, 0xf2));
  p.drawRect(QRectF(9.5, 4.5, 13, 8));
  // The slot has the colour of the disk and no outline, which makes it look like a hole in the
  // plate. The outline has to be set again for the label after it.
  p.setBrush(QColor(0x2f, 0x6d, 0xc4));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(18, 6, 3, 5));
  p.setPen(Outline());
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8.5, 16.5, 15, 11));
  TextLines(p, QRectF(11, 20, 10, 6), 2);
}

void DrawCopy(QPainter& p) {
  Page(p, QRectF(3.5, 3.5, 15, 19), QColor(0xee, 0xf2, 0xfa));
  // The rear page gets its lines before the front page is drawn, so that the front one covers
  // whatever reaches under it.
  TextLines(p, QRectF(6, 10, 8, 10), 3);
  Page(p, QRectF(13.5, 9.5, 15, 19));
  TextLines(p, QRectF(16, 16, 8, 10), 3);
}

void DrawCut(QPainter& p) {
  p.setPen(QPen(QColor(0x80, 0x88, 0x94), 2.4, Qt::SolidLine, Qt::RoundCap));
  // Both blades fall 2 units for each unit sideways and cross at x 16, y 13, just above the centre
  // of the rivet drawn last.
  p.drawLine(QPointF(11, 3), QPointF(19.5, 20));
  p.drawLine(QPointF(21, 3), QPointF(12.5, 20));
  p.setPen(QPen(QColor(0xc0, 0x28, 0x28), 2.4));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(10, 24.5), 4.5, 4.5);
  p.drawEllipse(QPointF(22, 24.5), 4.5, 4.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(16, 14), 1.4, 1.4);
}

void DrawPaste(QPainter& p) {
  p.setPen(Outline());
  p.setBrush(QColor(0xa8, 0x74, 0x3c));
  p.drawRoundedRect(QRectF(4.5, 5.5, 20, 24), 2, 2);
  p.setBrush(QColor(0xc8, 0xcc, 0xd4));
  p.drawRoundedRect(QRectF(9.5, 2.5, 10, 6), 1.5, 1.5);
  Page(p, QRectF(13.5, 11.5, 15, 18));
  TextLines(p, QRectF(16, 18, 8, 10), 3);
}

// A green play sign pointing right, filling `r`.
void PlaySign(QPainter& p, QRectF r) {
  QPainterPath play;
  play.moveTo(r.topLeft());
  play.lineTo(r.right(), r.center().y());
  play.lineTo(r.bottomLeft());
  play.closeSubpath();
  // Gradient points are painter coordinates, not relative to the shape, so they are taken from `r`
  // with half a unit to spare at each end.
  QLinearGradient green(0, r.top() - 0.5, 0, r.bottom() + 0.5);
  green.setColorAt(0, QColor(0x5c, 0xd0, 0x5a));
  green.setColorAt(1, QColor(0x1f, 0x8a, 0x2b));
  p.setPen(Outline(1.4));
  p.setBrush(green);
  p.drawPath(play);
}

void DrawRun(QPainter& p) { PlaySign(p, QRectF(QPointF(8.5, 4.5), QPointF(27.5, 27.5))); }

// One step: a shorter play sign against a bar, the sign of "play to the
// next mark".
void DrawStep(QPainter& p) {
  PlaySign(p, QRectF(QPointF(6.5, 6.5), QPointF(20.5, 25.5)));
  QLinearGradient blue(0, 6, 0, 26);
  blue.setColorAt(0, QColor(0x5a, 0x9c, 0xe8));
  blue.setColorAt(1, QColor(0x1c, 0x4f, 0xa8));
  // Only the brush is set: the bar takes its outline from the pen PlaySign leaves behind.
  p.setBrush(blue);
  p.drawRoundedRect(QRectF(21.5, 6.5, 5, 19), 1.5, 1.5);
}

void DrawStop(QPainter& p) {
  QLinearGradient red(0, 5, 0, 27);
  red.setColorAt(0, QColor(0xf0, 0x5a, 0x4a));
  red.setColorAt(1, QColor(0xb0, 0x1c, 0x14));
  p.setPen(Outline(1.4));
  p.setBrush(red);
  p.drawRoundedRect(QRectF(6.5, 6.5, 19, 19), 2.5, 2.5);
}

// Horizontal stripes filling `r`, top to bottom.
void Stripes(QPainter& p, QRectF r, std::initializer_list<QColor> colours) {
  const qreal h = r.height() / qreal(colours.size());
  qreal y = r.top();
  p.setPen(Qt::NoPen);
  for (const QColor& c : colours) {
    p.setBrush(c);
    p.drawRect(QRectF(r.left(), y, r.width(), h));
    y += h;
  }
}

// Centred on the 32-unit square, with 2 units free at the sides and 6 above and below.
const QRectF kFlag(2, 6, 28, 20);

// Moved out by half the pen's width, so the line lies wholly outside the stripes. Call it last:
// the pen it sets would outline any emblem drawn afterwards.
void FlagBorder(QPainter& p) {
  p.setPen(QPen(QColor(0x60, 0x60, 0x68), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(kFlag.adjusted(-0.5, -0.5, 0.5, 0.5));
}

// Walks round the centre, switching between the outer and inner radius. Angles are in radians and
// run clockwise, as y points down; a `turn` of 0 puts the first tip at the right. Eight points
// make 16 corners, 22.5 degrees apart.
QPainterPath Star(QPointF centre, int points, qreal outer, qreal inner, qreal turn) {
  QPainterPath star;
  for (int i = 0; i < points * 2; ++i) {
    const qreal angle = turn + M_PI * i / points;
    const qreal radius = i % 2 ? inner : outer;
    const QPointF q = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    i == 0 ? star.moveTo(q) : star.lineTo(q);
  }
  star.closeSubpath();
  return star;
}

void DrawFlagAz(QPainter& p) {
  Stripes(p, kFlag, {QColor(0x00, 0xb5, 0xe2), QColor(0xef, 0x33, 0x40), QColor(0x50, 0x9e, 0x2f)});
  const QPointF centre = kFlag.center();
  QPainterPath crescent;
  crescent.addEllipse(centre - QPointF(1.5, 0), 4.2, 4.2);
  QPainterPath bite;
  // The smaller disc sits 1.1 units further right, so cutting it out leaves 1.8 units at the left
  // and opens the right side, where the star goes.
  bite.addEllipse(centre - QPointF(0.4, 0), 3.5, 3.5);
  p.setBrush(Qt::white);
  p.drawPath(crescent.subtracted(bite));
  p.drawPath(Star(centre + QPointF(3.4, 0), 8, 2.2, 1.0, 0));
  FlagBorder(p);
}

void DrawFlagRu(QPainter& p) {
  Stripes(p, kFlag, {Qt::white, QColor(0x00, 0x39, 0xa6), QColor(0xd5, 0x2b, 0x1e)});
  FlagBorder(p);
}

void DrawFlagEn(QPainter& p) {
  const QColor red(0xb2, 0x22, 0x34);
  Stripes(p, kFlag, {red, Qt::white, red, Qt::white, red, Qt::white, red});
  // Four sevenths of the height, so the lower edge falls exactly between the fourth and the fifth
  // stripe.
  const QRectF canton(kFlag.left(), kFlag.top(), 12.5, kFlag.height() * 4 / 7);
  p.setBrush(QColor(0x3c, 0x3b, 0x6e));
  p.drawRect(canton);
  p.setBrush(Qt::white);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      p.drawEllipse(QPointF(canton.left() + 1.8 + col * 3.0, canton.top() + 2 + row * 3.8), 0.75, 0.75);
  FlagBorder(p);
}

void DrawMusic(QPainter& p) {
  const QColor ink(0x28, 0x30, 0x70);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.save();
  for (const QPointF head : {QPointF(9, 24.5), QPointF(23, 21.5)}) {
    // Each head is tilted about its own centre; without the restore, the second would be placed in
    // the turned and shifted system of the first.
    p.save();
    p.translate(head);
    p.rotate(-20);
    p.drawEllipse(QPointF(0, 0), 4.4, 3.1);
    p.restore();
  }
  p.restore();
  p.setPen(QPen(ink, 2));
  // Stems start inside the right end of the heads, and their tops at y 7 and y 4 are the upper
  // corners of the slanted beam.
  p.drawLine(QPointF(12.8, 23.5), QPointF(12.8, 7));
  p.drawLine(QPointF(26.8, 20.5), QPointF(26.8, 4));
  QPainterPath beam;
  beam.moveTo(12.8, 7);
  beam.lineTo(26.8, 4);
  beam.lineTo(26.8, 8.5);
  beam.lineTo(12.8, 11.5);
  beam.closeSubpath();
  p.setPen(Qt::NoPen);
  p.drawPath(beam);
}

// A turtle seen from above, head up, filling a square of side `size`
// centred on the origin.
void Turtle(QPainter& p, qreal size) {
  // All numbers below are for a turtle 32 units long and are multiplied by `s`, pen widths
  // included. Callers place and turn the turtle by moving the painter's origin first.
  const qreal s = size / 32.0;
  const QColor skin(0x6c, 0xa8, 0x3a);
  const QColor shell(0x2e, 0x6b, 0x2a);
  const QColor plate(0x4c, 0x8f, 0x3a);
  p.setPen(QPen(kInk, 1.1 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(skin);
  // Legs, tail and head come before the shell, which hides their inner ends.
  for (const QPointF leg : {QPointF(-8.5, -7), QPointF(8.5, -7), QPointF(-8.5, 7.5), QPointF(8.5, 7.5)})
    p.drawEllipse(QPointF(leg.x() * s, leg.y() * s), 3.3 * s, 2.6 * s);
  QPainterPath tail;
  tail.moveTo(-1.5 * s, 10 * s);
  tail.lineTo(0, 14.5 * s);
  tail.lineTo(1.5 * s, 10 * s);
  p.drawPath(tail);
  p.drawEllipse(QPointF(0, -12 * s), 3.6 * s, 4.0 * s);
  p.setBrush(shell);
  p.drawEllipse(QPointF(0, 0.5 * s), 9.5 * s, 11 * s);
  p.setBrush(plate);
  p.setPen(QPen(QColor(0x1e, 0x4a, 0x1c), 0.9 * s));
  QPainterPath hex;
  for (int i = 0; i < 6; ++i) {
    // Starting at 30 degrees puts corners at the top and bottom and upright sides left and right.
    const qreal a = M_PI / 3 * i + M_PI / 6;
    const QPointF q(std::cos(a) * 4.2 * s, 0.5 * s + std::sin(a) * 4.6 * s);
    i == 0 ? hex.moveTo(q) : hex.lineTo(q);
  }
  hex.closeSubpath();
  p.drawPath(hex);
  p.setBrush(kInk);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(-1.5 * s, -13 * s), 0.8 * s, 0.8 * s);
  p.drawEllipse(QPointF(1.5 * s, -13 * s), 0.8 * s, 0.8 * s);
}

void DrawWindowIcon(QPainter& p) {
  p.translate(32, 32);
  // The head reaches 31 units above the centre, leaving 1 unit free on the 64-unit picture.
  Turtle(p, 62);
}

void DrawProduct(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xf4, 0xf8, 0xfc));
  p.drawRoundedRect(QRectF(2, 2, 236, 236), 18, 18);
  // The path the turtle has just drawn: a square spiral in palette colours,
  // the turtle heading down its last side.
  const QColor colours[] = {QColor(0x00, 0x00, 0xff), QColor(0xff, 0x00, 0x00), QColor(0x00, 0x80, 0x00),
                            QColor(0xff, 0x00, 0xff), QColor(0x00, 0x80, 0x80)};
  const QPointF steps[] = {QPointF(0, -1), QPointF(1, 0), QPointF(0, 1), QPointF(-1, 0)};
  QPointF at(104, 128);
  for (int i = 0; i < 11; ++i) {
    // Sides grow by 16, from 16 up to 160, which brings the path from (104, 128) to (200, 48). The
    // eleventh would be 176 long and is cut to 50, so it ends at (200, 98) with room for the
    // turtle.
    const qreal length = i < 10 ? 16.0 * (i + 1) : 50.0;
    const QPointF next = at + steps[i % 4] * length;
    p.setPen(QPen(colours[i % 5], 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(at, next);
    at = next;
  }
  // The turtle's centre lies 14 units beyond the end of the line. Turned round, its tail reaches
  // back about 22 units and so covers that end.
  p.translate(at.x(), at.y() + 14);
  p.rotate(180);
  Turtle(p, 48);
}

// The desktop icons are drawn on a 64-unit square; the painter scales it to
// each size. Below 32 pixels details merge, so the small ones leave them out.

// The application: the turtle on a tile, with a square spiral of palette
// colours behind it where there is room.
void DrawAppIcon(QPainter& p, int size) {
  p.scale(size / 64.0, size / 64.0);
  // Of the sizes main asks for, 16, 22 and 24 take this branch: the turtle alone, as large as the
  // square allows.
  if (size < 32) {
    p.translate(32, 32);
    Turtle(p, 64);
    return;
  }
  QLinearGradient sky(0, 2, 0, 62);
  sky.setColorAt(0, QColor(0xfd, 0xfe, 0xff));
  sky.setColorAt(1, QColor(0xd8, 0xe6, 0xf4));
  p.setPen(QPen(QColor(0x7a, 0x8c, 0xa6), 1.2));
  p.setBrush(sky);
  p.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);
  const QColor colours[] = {QColor(0x00, 0x00, 0xff), QColor(0xff, 0x00, 0x00), QColor(0x00, 0x80, 0x00),
                            QColor(0xff, 0x00, 0xff)};
  const QPointF steps[] = {QPointF(1, 0), QPointF(0, 1), QPointF(-1, 0), QPointF(0, -1)};
  // Right, down and left by 42, up by 24, then right by 22: the path winds inwards from (11, 11)
  // and ends at (33, 29). The fifth side takes the first direction and colour again.
  const qreal lengths[] = {42, 42, 42, 24, 22};
  QPointF at(11, 11);
  for (int i = 0; i < 5; ++i) {
    const QPointF next = at + steps[i % 4] * lengths[i];
    p.setPen(QPen(colours[i % 4], 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(at, next);
    at = next;
  }
  // The turtle at the end of its path, heading right.
  p.translate(at);
  // A positive angle turns clockwise here, which brings the head from up to right.
  p.rotate(90);
  Turtle(p, 30);
}

// A file icon: a sheet of paper with `mark` drawn on its lower half.
void DrawFileIcon(QPainter& p, int size, const std::function<void(QPainter&)>& mark) {
  p.scale(size / 64.0, size / 64.0);
  p.save();
  // The page is laid out on 32 units like the tool bar pictures, so it is doubled to fill the
  // 64-unit square. The restore below gives `mark` the 64-unit system back.
  p.scale(2, 2);
  Page(p, QRectF(6.5, 2.5, 19, 27));
  if (size >= 32) TextLines(p, QRectF(9.5, 8, 7, 6), 2);
  p.restore();
  mark(p);
}

void ProgramMark(QPainter& p) {
  // The doubled page runs from x 13 to 51 and from y 5 to 59, so this is its middle across and
  // somewhat below its middle in height.
  p.translate(32, 41);
  Turtle(p, 30);
}

void MelodyMark(QPainter& p) {
  p.translate(14, 24);
  // The 32-unit note picture becomes 36.8 units wide and spans x 14 to 50.8, just inside the page.
  p.scale(1.15, 1.15);
  DrawMusic(p);
}

// `file` is a path below the target folder without its extension, and `size` the side in pixels.
// `draw` gets an unscaled painter, so it must either be laid out for that size or scale itself.
struct Drawing {
  const char* file;
  int size;
  std::function<void(QPainter&)> draw;
};

bool Save(const Drawing& d, const QString& path) {
  QImage image(d.size, d.size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so whatever the drawing leaves bare must be cleared
  // first.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  d.draw(painter);
  painter.end();
  // Missing folders are created along the way, so neither target has to exist beforehand.
  if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Lets the program run without a display, while a platform the caller has set stays in force. It
  // must precede the application object, which reads the variable when it is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Counted after the application object has taken the options meant for Qt out of argc.
  if (argc != 3) {
    std::fprintf(stderr, "usage: telvaro-draw-icons <pictures folder> <theme folder>\n");
    return 2;
  }
  const QString pictures = QString::fromLocal8Bit(argv[1]);
  const QString theme = QString::fromLocal8Bit(argv[2]);
  const Drawing drawings[] = {
      {"new", 32, DrawNew},
      {"open", 32, DrawOpen},
      {"save", 32, DrawSave},
      {"copy", 32, DrawCopy},
      {"cut", 32, DrawCut},
      {"paste", 32, DrawPaste},
      {"run", 32, DrawRun},
      {"step", 32, DrawStep},
      {"stop", 32, DrawStop},
      {"flag_az", 32, DrawFlagAz},
      {"flag_ru", 32, DrawFlagRu},
      {"flag_en", 32, DrawFlagEn},
      {"music", 32, DrawMusic},
      {"telvaro", 64, DrawWindowIcon},
      {"product", 240, DrawProduct},
  };
  for (const Drawing& d : drawings) {
    // The first failure ends the run with 1 and leaves the pictures already written in place;
    // wrong usage gives 2.
    if (!Save(d, pictures + QLatin1Char('/') + QLatin1StringView(d.file) + QStringLiteral(".png"))) return 1;
  }
  // The names the desktop entry and the MIME types refer to.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    // Both places marked %1 take the same number, so 16 gives the folder "/16x16/" below the
    // theme.
    const QString folder = theme + QStringLiteral("/%1x%1/").arg(size);
    const Drawing icons[] = {
        {"apps/org.telvaro.Telvaro", size, [size](QPainter& p) { DrawAppIcon(p, size); }},
        {"mimetypes/application-x-telvaro-program", size,
         [size](QPainter& p) { DrawFileIcon(p, size, ProgramMark); }},
        {"mimetypes/application-x-telvaro-melody", size, [size](QPainter& p) { DrawFileIcon(p, size, MelodyMark); }},
    };
    for (const Drawing& d : icons) {
      if (!Save(d, folder + QLatin1StringView(d.file) + QStringLiteral(".png"))) return 1;
    }
  }
  return 0;
}
