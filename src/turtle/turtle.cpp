#include "turtle/turtle.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineF>

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "turtle/clip.h"
#include "turtle/palette.h"

namespace telvaro {

namespace {

// Pens wider than this draw as this wide: a round end this wide covers the
// whole canvas from any point on it, and Qt is never handed giant shapes.
constexpr int kWidestDrawnPen = 3 * kCanvasSize;
// The same bound for the height of text, in pixels.
constexpr qint64 kTallestDrawnText = 3 * kCanvasSize;
// Text is measured and drawn in pieces of this many UTF-16 units, so that
// positions stay small whatever the length of the text and pieces far off
// the canvas are skipped.
constexpr qsizetype kTextPiece = 256;
const QRect kCanvasRect(0, 0, kCanvasSize, kCanvasSize);

// Coordinates are 32-bit; sums that leave the range wrap around, computed
// in 64 bits so that no signed overflow happens.
qint32 Wrap32(qint64 value) { return qint32(quint32(quint64(value))); }

QPoint Offset(QPoint p, qint64 dx, qint64 dy) { return {Wrap32(p.x() + dx), Wrap32(p.y() + dy)}; }

// Halves go to the even neighbour, the default rounding mode. llrint, not
// nearbyint: nearbyint saves and restores the floating-point environment on
// every call, which costs a hundred times as much. On x86 llrint of a long
// double is the FPU's store as an integer, which is done here in line
// rather than through a call into the C library. Callers pass values below
// 2^32 in magnitude.
qint64 RoundHalfEven(long double value) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  qint64 rounded;
  asm("fistpll %0" : "=m"(rounded) : "t"(value) : "st");
  return rounded;
#else
  return std::llrint(value);
#endif
}

struct SineCosine {
  long double sine;
  long double cosine;
};

// Both in extended precision. On x86 the FPU's own instruction does it in a
// few dozen cycles, where the C library's exact long double functions take
// half a microsecond, longer than drawing the line. The instruction's answer
// differs from the exact one by about 1e-18. It takes arguments below 2^63
// only; headings that large, out of reach of any real program, go to the
// library.
SineCosine SinCos(long double angle) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  if (std::fabs(angle) < 0x1p62L) {
    SineCosine r;
    asm("fsincos" : "=t"(r.cosine), "=u"(r.sine) : "0"(angle));
    return r;
  }
#endif
  return {std::sin(angle), std::cos(angle)};
}

bool InSquare(QPoint p, int lo, int hi) { return p.x() >= lo && p.x() <= hi && p.y() >= lo && p.y() <= hi; }

// The text of `text` from `start` that is measured and drawn as one piece,
// not splitting a surrogate pair.
QString TextPiece(const QString& text, qsizetype start) {
  qsizetype size = std::min(kTextPiece, text.size() - start);
  if (start + size < text.size() && text.at(start + size - 1).isHighSurrogate()) --size;
  return text.mid(start, size);
}

int DrawnPenWidth(qint32 width) { return std::min(width, kWidestDrawnPen); }

bool HaveFonts() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

// The canvas is 16 MB. Backed by huge pages where the kernel offers them,
// its first fill takes a fraction of the page faults, which is most of the
// start-up time of a short program.
QImage NewCanvas() {
  constexpr std::size_t kHugePage = std::size_t(1) << 21;
  constexpr std::size_t kBytes = std::size_t(kCanvasSize) * kCanvasSize * 4;
  constexpr std::size_t kRounded = (kBytes + kHugePage - 1) & ~(kHugePage - 1);
  void* memory = std::aligned_alloc(kHugePage, kRounded);
  if (!memory) return QImage(kCanvasSize, kCanvasSize, QImage::Format_RGB32);
#ifdef MADV_HUGEPAGE
  madvise(memory, kRounded, MADV_HUGEPAGE);
#endif
  return QImage(static_cast<uchar*>(memory), kCanvasSize, kCanvasSize, kCanvasSize * 4, QImage::Format_RGB32,
                [](void* p) { std::free(p); }, memory);
}

Turtle::Turtle() : canvas_(NewCanvas()) {
  ResetCanvas();
}

Turtle::~Turtle() = default;

void Turtle::Forward(qint32 distance) { Advance(distance); }

void Turtle::Backward(qint32 distance) { Advance(-(long double)distance); }

inline void Turtle::Advance(long double distance) {
  const SineCosine direction = SinCos(heading_);
  Move(RoundHalfEven(direction.cosine * distance), RoundHalfEven(direction.sine * distance));
}

void Turtle::TurnRight(qint32 degrees) {
  heading_ = TurnedRight(heading_, degrees);
  record_.Append(DrawingRecord::Kind::kTurnRight, degrees);
  TurnPicture();
}

void Turtle::TurnLeft(qint32 degrees) {
  heading_ = TurnedLeft(heading_, degrees);
  record_.Append(DrawingRecord::Kind::kTurnLeft, degrees);
  TurnPicture();
}

inline void Turtle::Move(qint64 dx, qint64 dy) {
  const QPoint target = Offset(point_, dx, dy);
  record_.Append(penDown_ ? DrawingRecord::Kind::kLine : DrawingRecord::Kind::kMove, target.x(), target.y());
  if (penDown_) Line(cursor_, target);
  cursor_ = target;
  point_ = target;
}

void Turtle::TurtleGo(qint32 x, qint32 y) {
  record_.Append(penDown_ ? DrawingRecord::Kind::kLine : DrawingRecord::Kind::kMove, x, y);
  point_ = QPoint(x, y);
  if (penDown_) Line(cursor_, point_);
  cursor_ = point_;
}

void Turtle::TurtleHome() {
  const QPoint home = HomePoint();
  record_.Append(DrawingRecord::Kind::kHome, home.x(), home.y());
  visible_ = true;
  BackToStart();
}

void Turtle::ClearCanvas() {
  record_.Append(DrawingRecord::Kind::kClean);
  FillWhite();
}

// The window clears the canvas at every size while it is laid out, and the
// runner once more for its panel: a canvas still white from the last clear
// is not filled again, 16 MB written for nothing.
void Turtle::FillWhite() {
  if (!blank_) {
    Painter().fillRect(kCanvasRect, Qt::white);
    blank_ = true;
  }
  MarkDirty(kCanvasRect);
}

void Turtle::ResetCanvas() {
  record_.Discard();
  FillWhite();
  BackToStart();
}

// Upright at the home point, pen up, one pixel wide and black.
void Turtle::BackToStart() {
  heading_ = -std::numbers::pi / 2;
  penDown_ = false;
  penWidth_ = 1;
  penColor_ = QColor(Palette()[PaletteIndex(0)]);
  PenChanged();
  point_ = cursor_ = HomePoint();
  TurnPicture();
}

// The picture follows the heading; it is rendered when it is next looked at.
void Turtle::TurnPicture() {
  pictureAngle_ = PictureAngleOf(heading_);
  ++pictureSerial_;
}

TurtleState Turtle::State() const {
  return {.point = point_,
          .cursor = cursor_,
          .heading = heading_,
          .penDown = penDown_,
          .visible = visible_,
          .penWidth = penWidth_,
          .penColor = penColor_.rgba(),
          .textSize = textSize_};
}

// A canvas that is not white is the record's start; it is copied when it
// first changes, which spares a run that draws nothing the copy and does
// not hold back the first statements of a run in the window.
void Turtle::StartRecord() { record_.Start(State(), blank_ ? nullptr : &canvas_); }

void Turtle::Restore(const QImage& base, const TurtleState& state) {
  if (base.isNull()) {
    FillWhite();
  } else {
    EndPainting();
    for (int y = 0; y < kCanvasSize; ++y)
      std::memcpy(canvas_.scanLine(y), base.constScanLine(y), std::size_t(kCanvasSize) * 4);
    blank_ = false;
    MarkDirty(kCanvasRect);
  }
  Show(state);
}

void Turtle::Show(const TurtleState& state) {
  point_ = state.point;
  cursor_ = state.cursor;
  penDown_ = state.penDown;
  visible_ = state.visible;
  textSize_ = state.textSize;
  if (penWidth_ != state.penWidth || penColor_.rgba() != state.penColor) {
    penWidth_ = state.penWidth;
    penColor_ = QColor::fromRgba(state.penColor);
    PenChanged();
  }
  if (std::bit_cast<quint64>(heading_) != std::bit_cast<quint64>(state.heading)) {
    heading_ = state.heading;
    TurnPicture();
  }
}

void Turtle::Replay(const DrawingRecord::Change& change, const TurtleState& after) {
  if (penWidth_ != change.penWidth || penColor_.rgba() != change.penColor) {
    penWidth_ = change.penWidth;
    penColor_ = QColor::fromRgba(change.penColor);
    PenChanged();
  }
  switch (change.kind) {
    case DrawingRecord::Kind::kLine: Line(change.from, change.to); break;
    case DrawingRecord::Kind::kText:
      if (change.text->pixelHeight > 0 && HaveFonts())
        DrawText(change.to, change.text->text, change.text->pixelHeight, nullptr);
      break;
    case DrawingRecord::Kind::kClean: FillWhite(); break;
    default: break;
  }
  Show(after);
}

const QImage& Turtle::TurtlePicture() const {
  if (renderedAngle_ != pictureAngle_) {
    telvaro::Picture turned = TurtleTemplate();
    RotatePicture(turned, pictureAngle_);
    picture_ = turned.ToImage();
    renderedAngle_ = pictureAngle_;
  }
  return picture_;
}

void Turtle::SetPenWidth(qint32 width) {
  if (width < 0) return;
  if (width != penWidth_) record_.Append(DrawingRecord::Kind::kPenWidth, width);
  penWidth_ = width;
  PenChanged();
}

void Turtle::SetPenColor(qint32 number) {
  const QColor color(Palette()[PaletteIndex(number)]);
  if (color != penColor_) record_.Append(DrawingRecord::Kind::kPenColor, qint32(color.rgba()));
  penColor_ = color;
  PenChanged();
}

void Turtle::SetTextSize(qint32 size) {
  if (size != textSize_) record_.Append(DrawingRecord::Kind::kTextSize, size);
  textSize_ = size;
}

void Turtle::TurtleWrite(const QString& text) {
  // The middle of the turtle picture, which lies 2 pixels right of and below
  // the turtle's point.
  const QPoint origin = Offset(point_, 2, 2);
  cursor_ = origin;
  RecordedText written;
  written.text = text;
  const qint64 pixelHeight = TextPixelHeight();
  if (pixelHeight >= 1 && !text.isEmpty() && HaveFonts()) {
    written.pixelHeight = int(std::min(pixelHeight, kTallestDrawnText));
    DrawText(origin, text, written.pixelHeight, &written);
  }
  if (record_.Recording()) record_.AppendText(std::move(written));
}

qint64 Turtle::TextPixelHeight() const { return RoundHalfEven((long double)textSize_ * dpi_ / 72); }

QString TextFontFamily() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); }

void Turtle::DrawText(QPoint origin, const QString& text, int pixelHeight, RecordedText* written) {
  QFont font(TextFontFamily());
  font.setPixelSize(pixelHeight);
  const QFontMetricsF metrics(font, &canvas_);
  if (written) written->ascent = metrics.ascent();
  const double top = origin.y();
  if (top > kCanvasSize || top + metrics.height() < 0) return;
  QPainter& painter = Painter();
  painter.setFont(font);
  const double baseline = top + metrics.ascent();
  // Ink may reach a little beyond the advance of the glyphs.
  const double overhang = pixelHeight;
  double x = origin.x();
  for (qsizetype start = 0; start < text.size() && x - overhang <= kCanvasSize;) {
    const QString piece = TextPiece(text, start);
    const double width = metrics.horizontalAdvance(piece);
    if (x + width + overhang >= 0) {
      painter.drawText(QPointF(x, baseline), piece);
      MarkDirty(QRectF(x - overhang, top, width + 2 * overhang, metrics.height()).toAlignedRect());
      if (written) written->bounds |= QRectF(x, top, width, metrics.height()).toAlignedRect() & kCanvasRect;
    }
    x += width;
    start += piece.size();
  }
}

QPen Turtle::LinePen() const {
  // Round ends and joins keep wide lines of a turning turtle free of gaps.
  return QPen(penColor_, DrawnPenWidth(penWidth_), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Turtle::PenChanged() {
  penRgba_ = penColor_.rgba();
  if (painter_) painter_->setPen(LinePen());
}

// The pixels as they stand, whether or not the painter is open: the painter
// draws into the same memory, as the canvas is not shared while it is open
// (Canvas() and VisiblePart() end it before anything can copy the image).
inline PixelRows Turtle::CanvasPixels() {
  if (record_.BaseDue()) record_.KeepBase();
  blank_ = false;
  if (!pixels_) pixels_ = reinterpret_cast<quint32*>(canvas_.bits());
  // Rows of 32-bit pixels need no padding.
  return {pixels_, kCanvasSize, kCanvasSize, kCanvasSize};
}

// The changed part grows by every line: in line, where it is used.
inline void Turtle::MarkDirty(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kCanvasSize - 1);
  bottom = std::min(bottom, kCanvasSize - 1);
  if (left > right || top > bottom) return;
  dirty_.left = std::min(dirty_.left, left);
  dirty_.top = std::min(dirty_.top, top);
  dirty_.right = std::max(dirty_.right, right);
  dirty_.bottom = std::max(dirty_.bottom, bottom);
}

void Turtle::Line(QPoint from, QPoint to) {
  const int width = DrawnPenWidth(penWidth_);
  // Lines are cut to the canvas widened by more than half the pen width, so
  // that their cut ends never show, and Qt only ever sees small coordinates.
  const int margin = width + 2;
  if (InSquare(from, -margin, kCanvasSize + margin) && InSquare(to, -margin, kCanvasSize + margin)) {
    if (width <= 1) {
      DrawThinLine(CanvasPixels(), from, to, penRgba_);
    } else {
      Painter().drawLine(from, to);
    }
    const int reach = width / 2 + 2;
    MarkDirty(std::min(from.x(), to.x()) - reach, std::min(from.y(), to.y()) - reach,
              std::max(from.x(), to.x()) + reach, std::max(from.y(), to.y()) + reach);
    return;
  }
  CutLine(from, to, width);
}

// Out of line: the cutting's arithmetic would otherwise be set up for
// every line, most of which need none.
[[gnu::noinline]] void Turtle::CutLine(QPoint from, QPoint to, int width) {
  const int margin = width + 2;
  const int lo = -margin;
  const int hi = kCanvasSize + margin;
  const int reach = width / 2 + 2;
  Segment s{double(from.x()), double(from.y()), double(to.x()), double(to.y())};
  if (!ClipSegment(s, lo, hi, lo, hi)) return;
  if (width <= 1) {
    DrawThinLine(CanvasPixels(), s.x0, s.y0, s.x1, s.y1, penRgba_);
  } else {
    Painter().drawLine(QLineF(s.x0, s.y0, s.x1, s.y1));
  }
  MarkDirty(QRectF(QPointF(std::min(s.x0, s.x1) - reach, std::min(s.y0, s.y1) - reach),
                   QPointF(std::max(s.x0, s.x1) + reach, std::max(s.y0, s.y1) + reach))
                .toAlignedRect());
}

QPainter& Turtle::Painter() {
  if (record_.BaseDue()) record_.KeepBase();
  blank_ = false;
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&canvas_);
    painter_->setPen(LinePen());
  }
  return *painter_;
}

void Turtle::EndPainting() {
  painter_.reset();
  pixels_ = nullptr;
}

void Turtle::MarkDirty(const QRect& r) { MarkDirty(r.left(), r.top(), r.right(), r.bottom()); }

const QImage& Turtle::Canvas() {
  EndPainting();
  return canvas_;
}

QRect Turtle::TakeDirtyRect() {
  const DirtyBounds taken = std::exchange(dirty_, DirtyBounds());
  if (taken.left > taken.right) return QRect();
  return QRect(QPoint(taken.left, taken.top), QPoint(taken.right, taken.bottom));
}

QImage Turtle::VisiblePart() {
  EndPainting();
  if (panelSize_.isEmpty()) return QImage();
  // Parts of a panel larger than the canvas come out white.
  QImage part(panelSize_, QImage::Format_RGB32);
  part.fill(Qt::white);
  QPainter(&part).drawImage(QPoint(0, 0), canvas_, QRect(QPoint(0, 0), panelSize_) & kCanvasRect);
  return part;
}

}  // namespace telvaro
