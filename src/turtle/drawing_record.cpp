#include "turtle/drawing_record.h"

#include <QColor>
#include <QLineF>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "turtle/palette.h"
#include "turtle/turtle.h"

namespace telvaro {

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

qint32 Wrap32(qint64 value) { return qint32(quint32(quint64(value))); }

// The heading whose bits AppendTurn kept in two halves.
double HeadingOf(qint32 low, qint32 high) {
  return std::bit_cast<double>(quint64(quint32(low)) | quint64(quint32(high)) << 32);
}

// The distance from `p` to the segment from `a` to `b`.
double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double length2 = QPointF::dotProduct(d, d);
  const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
  return QLineF(p, a + t * d).length();
}

bool LineNear(const DrawingRecord::Change& c, QPoint point) {
  // A line's ink reaches half its pen's width beyond its centre line.
  const double reach = std::max(c.penWidth, 1) / 2.0 + kPickTolerance;
  return DistanceToSegment(QPointF(point), QPointF(c.from), QPointF(c.to)) <= reach;
}

bool TextNear(const DrawingRecord::Change& c, QPoint point) {
  const QRect& box = c.text->bounds;
  return !box.isEmpty() &&
         box.adjusted(-kPickTolerance, -kPickTolerance, kPickTolerance, kPickTolerance).contains(point);
}

}  // namespace

long double PictureAngleOf(double heading) { return heading * 180 / kPi + 90; }

long double TurtleState::PictureAngle() const { return PictureAngleOf(heading); }

TurtleState AtHome(TurtleState s, QPoint home) {
  s.point = s.cursor = home;
  s.heading = -std::numbers::pi / 2;
  s.penDown = false;
  s.penWidth = 1;
  s.penColor = QColor(Palette()[PaletteIndex(0)]).rgba();
  s.visible = true;
  return s;
}

// ------------------------------------------------------------------ writing

DrawingRecord::DrawingRecord() = default;
DrawingRecord::~DrawingRecord() = default;

void DrawingRecord::Start(const TurtleState& start, const QImage* canvas) {
  Discard();
  recording_ = true;
  start_ = start;
  liveBase_ = canvas;
}

void DrawingRecord::KeepBase() {
  const QImage& canvas = *std::exchange(liveBase_, nullptr);
  base_ = spareBase_.size() == canvas.size() && spareBase_.format() == canvas.format() ? std::move(spareBase_)
                                                                                        : NewCanvas();
  spareBase_ = QImage();
  const std::size_t rowBytes = std::size_t(std::min(base_.bytesPerLine(), canvas.bytesPerLine()));
  for (int y = 0; y < base_.height(); ++y) std::memcpy(base_.scanLine(y), canvas.constScanLine(y), rowBytes);
}

void DrawingRecord::Discard() {
  recording_ = false;
  statement_ = 0;
  position_ = -1;
  lastStatement_ = 0;
  next_ = blockEnd_ = nullptr;
  blocks_.clear();
  size_ = 0;
  texts_.clear();
  textBytes_ = 0;
  full_ = false;
  fullAt_ = 0;
  if (!base_.isNull()) spareBase_ = std::move(base_);
  base_ = QImage();
  liveBase_ = nullptr;
  start_ = TurtleState();
}

bool DrawingRecord::Room() {
  if (next_ != blockEnd_) return true;
  if (size_ >= kRecordEntryLimit) {
    BecomeFull();
    return false;
  }
  blocks_.push_back(std::make_unique_for_overwrite<Entry[]>(kBlockEntries));
  next_ = blocks_.back().get();
  blockEnd_ = next_ + std::min(kBlockEntries, kRecordEntryLimit - size_);
  return true;
}

void DrawingRecord::BecomeFull() {
  full_ = true;
  fullAt_ = statement_;
  next_ = blockEnd_;
}

void DrawingRecord::AppendSlowly(Kind kind, qint32 a, qint32 b) {
  if (!recording_ || full_) return;
  quint64 step = statement_ - lastStatement_;
  if (step > kMaxStep) {
    if (!Room()) return;
    *next_++ = Entry{quint32(Kind::kSkip), position_, qint32(quint32(step)), qint32(quint32(step >> 32))};
    ++size_;
    step = 0;
    lastStatement_ = statement_;
  }
  if (!Room()) return;
  *next_++ = Entry{quint32(kind) | quint32(step) << kKindBits, position_, a, b};
  ++size_;
  lastStatement_ = statement_;
}

void DrawingRecord::AppendText(RecordedText text) {
  if (!recording_ || full_) return;
  // The text's own block of memory, with its header, and its place here.
  const std::size_t bytes = std::size_t(text.text.size()) * sizeof(QChar) + 32 + sizeof(RecordedText);
  if (textBytes_ + bytes > kRecordTextBytes) {
    BecomeFull();
    return;
  }
  const std::size_t before = size_;
  Append(Kind::kText, qint32(texts_.size()));
  if (size_ == before) return;
  textBytes_ += bytes;
  texts_.push_back(std::move(text));
}

std::size_t DrawingRecord::MemoryBytes() const {
  std::size_t bytes = blocks_.size() * kBlockEntries * sizeof(Entry) + texts_.size() * sizeof(RecordedText);
  for (const RecordedText& t : texts_) bytes += std::size_t(t.text.capacity()) * sizeof(QChar);
  return bytes + std::size_t(base_.sizeInBytes());
}

// ------------------------------------------------------------------ reading

DrawingRecord::Walker::Walker(const DrawingRecord& record) : record_(&record), state_(record.start_) {
  TakeSkips();
}

void DrawingRecord::Walker::TakeSkips() {
  while (index_ < record_->size_) {
    const Entry& e = record_->At(index_);
    if (Kind(e.head & ((1u << kKindBits) - 1)) != Kind::kSkip) return;
    statement_ += quint64(quint32(e.a)) | quint64(quint32(e.b)) << 32;
    ++index_;
  }
}

quint64 DrawingRecord::Walker::NextStatement() const {
  return statement_ + (record_->At(index_).head >> kKindBits);
}

const DrawingRecord::Change& DrawingRecord::Walker::Next() {
  const Entry& e = record_->At(index_++);
  statement_ += e.head >> kKindBits;
  Change& c = change_;
  c.kind = Kind(e.head & ((1u << kKindBits) - 1));
  c.mark = {statement_, e.position};
  c.from = state_.cursor;
  c.to = QPoint(e.a, e.b);
  c.text = nullptr;
  c.penWidth = state_.penWidth;
  c.penColor = state_.penColor;
  switch (c.kind) {
    case Kind::kLine:
    case Kind::kMove: state_.point = state_.cursor = c.to; break;
    case Kind::kText:
      c.text = &record_->texts_[std::size_t(e.a)];
      // The middle of the turtle picture, which lies 2 pixels right of and
      // below the turtle's point.
      c.to = QPoint(Wrap32(qint64(state_.point.x()) + 2), Wrap32(qint64(state_.point.y()) + 2));
      state_.cursor = c.to;
      break;
    case Kind::kClean: break;
    case Kind::kTurn: state_.heading = HeadingOf(e.a, e.b); break;
    case Kind::kPenDown: state_.penDown = e.a != 0; break;
    case Kind::kPenWidth: state_.penWidth = e.a; break;
    case Kind::kPenColor: state_.penColor = QRgb(e.a); break;
    case Kind::kTextSize: state_.textSize = e.a; break;
    case Kind::kVisible: state_.visible = e.a != 0; break;
    case Kind::kHome: state_ = AtHome(state_, c.to); break;
    case Kind::kSkip: break;
  }
  TakeSkips();
  return c;
}

TurtleState DrawingRecord::StateAfter(quint64 statement) const {
  Walker walker(*this);
  while (!walker.AtEnd() && walker.NextStatement() <= statement) walker.Next();
  return walker.State();
}

template <class Visit>
void DrawingRecord::VisitSinceLastClean(quint64 statement, Visit visit) const {
  // The entries from the last clean on: the first pass finds it, the second
  // reads from there (the state has to be carried from the start).
  std::size_t lastClean = 0;
  {
    Walker walker(*this);
    while (!walker.AtEnd() && walker.NextStatement() <= statement) {
      const std::size_t index = walker.Index();
      if (walker.Next().kind == Kind::kClean) lastClean = index + 1;
    }
  }
  Walker walker(*this);
  while (!walker.AtEnd() && walker.NextStatement() <= statement) {
    const bool after = walker.Index() >= lastClean;
    const Change& c = walker.Next();
    if (after) visit(c);
  }
}

std::optional<StatementMark> DrawingRecord::PickAt(QPoint point, quint64 statement) const {
  std::optional<StatementMark> topmost;
  VisitSinceLastClean(statement, [&](const Change& c) {
    if ((c.kind == Kind::kLine && LineNear(c, point)) || (c.kind == Kind::kText && TextNear(c, point)))
      topmost = c.mark;
  });
  return topmost;
}

DrawingRecord::Drawn DrawingRecord::DrawnBy(int position, quint64 statement) const {
  Drawn drawn;
  VisitSinceLastClean(statement, [&](const Change& c) {
    if (c.mark.position != position) return;
    if (c.kind == Kind::kLine) drawn.lines.push_back({c.from, c.to, c.penWidth, c.penColor, c.mark});
    if (c.kind == Kind::kText && !c.text->bounds.isEmpty()) drawn.texts.push_back(c.text->bounds);
  });
  return drawn;
}

}  // namespace telvaro
