/*
 * Stores a run's changes as packed words in large blocks and replays them to answer what the
 * turtle's state was, what lies under a point and what a statement drew. Start opens a record,
 * Append and AppendText add to it under the statement last set, and Trim gives back unused memory.
 * All reading goes through Walker, which starts from the stored start state and applies one change
 * after another. When a limit is reached or memory runs out, the record closes itself and keeps
 * what it has.
 */
#include "turtle/drawing_record.h"

#include <QColor>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "turtle/palette.h"
#include "turtle/turtle.h"

namespace telvaro {

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// Keeps the low 32 bits, so a sum past the range wraps instead of overflowing: 2147483647 + 2
// gives -2147483647.
qint32 Wrap32(qint64 value) { return qint32(quint32(quint64(value))); }

// The distance from `p` to the segment from `a` to `b`.
double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double length2 = QPointF::dotProduct(d, d);
  // t is the place of the nearest point along the segment, held between its ends. From (0,0) to
  // (10,0), the point (13,4) gives 1.3, clamped to 1, and so a distance of 5 from the end. A
  // segment of no length counts as the point a.
  const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
  return QLineF(p, a + t * d).length();
}

// A pen 5 wide reaches 2.5 + 3 = 5.5 pixels; a width below 1 counts as 1.
bool LineNear(const DrawingRecord::Change& c, QPoint point) {
  // A line's ink reaches half its pen's width beyond its centre line.
  const double reach = std::max(c.penWidth, 1) / 2.0 + kPickTolerance;
  // A point that far from the line's box is that far from the line: most
  // lines are passed over without a square root.
  const double x = point.x(), y = point.y();
  if (x < std::min(c.from.x(), c.to.x()) - reach || x > std::max(c.from.x(), c.to.x()) + reach ||
      y < std::min(c.from.y(), c.to.y()) - reach || y > std::max(c.from.y(), c.to.y()) + reach)
    return false;
  return DistanceToSegment(QPointF(point), QPointF(c.from), QPointF(c.to)) <= reach;
}

bool TextNear(const DrawingRecord::Change& c, QPoint point) {
  // Emptiness is tested before the box grows: an empty box widened by the tolerance would cover
  // real pixels and could be picked.
  const QRect& box = c.text->bounds;
  return !box.isEmpty() &&
         box.adjusted(-kPickTolerance, -kPickTolerance, kPickTolerance, kPickTolerance).contains(point);
}

}  // namespace

long double PictureAngleOf(double heading) { return heading * 180 / kPi + 90; }

// The y axis points down, so adding turns clockwise. The sum is formed in long double and rounded
// to double once; changing the order or type of this arithmetic would change replayed headings.
double TurnedRight(double heading, qint32 degrees) { return double(heading + degrees * kPi / 180); }

double TurnedLeft(double heading, qint32 degrees) { return double(heading - degrees * kPi / 180); }

long double TurtleState::PictureAngle() const { return PictureAngleOf(heading); }

// Text size is the one field kept from the state passed in.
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

// Discard comes first because it clears the fields set here. The canvas is only pointed to, so it
// must stay alive until KeepBase or Discard lets go of it.
void DrawingRecord::Start(const TurtleState& start, const QImage* canvas) {
  Discard();
  recording_ = true;
  start_ = start;
  liveBase_ = canvas;
}

// Call only while BaseDue is true, as the pointer is dereferenced unchecked. Clearing liveBase_
// makes BaseCanvas return the copy from now on.
void DrawingRecord::KeepBase() {
  const QImage& canvas = *std::exchange(liveBase_, nullptr);
  base_ = spareBase_.size() == canvas.size() && spareBase_.format() == canvas.format() ? std::move(spareBase_)
                                                                                        : NewCanvas();
  spareBase_ = QImage();
  // Rows are copied one by one because the two images may pad their lines differently.
  const std::size_t rowBytes = std::size_t(std::min(base_.bytesPerLine(), canvas.bytesPerLine()));
  for (int y = 0; y < base_.height(); ++y) std::memcpy(base_.scanLine(y), canvas.constScanLine(y), rowBytes);
}

void DrawingRecord::Discard() {
  recording_ = false;
  statement_ = 0;
  position_ = -1;
  lastStatement_ = 0;
  // With both pointers null, Append finds no room and takes its slow path, which returns when
  // nothing is being recorded. That is why Append needs no check of recording_.
  next_ = blockEnd_ = nullptr;
  blocks_.clear();
  trimmed_ = false;
  size_ = 0;
  texts_.clear();
  textBytes_ = 0;
  full_ = false;
  fullAt_ = 0;
  // A record that never copied its base leaves the earlier spare in place.
  if (!base_.isNull()) spareBase_ = std::move(base_);
  base_ = QImage();
  liveBase_ = nullptr;
  start_ = TurtleState();
}

void DrawingRecord::FreeBlock::operator()(quint32* words) const { std::free(words); }

// An entry never spans two blocks. If the current block is too short, its used length is noted, so
// that a reader skips the tail, and a new block is opened.
bool DrawingRecord::Room(std::ptrdiff_t words) {
  if (size_ >= kRecordEntryLimit) {
    BecomeFull();
    return false;
  }
  if (blockEnd_ - next_ >= words) return true;
  if (!blocks_.empty()) blocks_.back().used = std::size_t(next_ - blocks_.back().words.get());
  auto* memory = static_cast<quint32*>(std::aligned_alloc(kBlockBytes, kBlockBytes));
  if (!memory) {
    BecomeFull();
    return false;
  }
#ifdef MADV_HUGEPAGE
  // This is only advice to the system; if it is refused, the block works just the same.
  madvise(memory, kBlockBytes, MADV_HUGEPAGE);
#endif
  blocks_.push_back({std::unique_ptr<quint32[], FreeBlock>(memory), 0});
  trimmed_ = false;
  next_ = memory;
  blockEnd_ = memory + kBlockWords;
  return true;
}

// Rounds up to whole pages: with 4096-byte pages, 5000 bytes in use give 8192. There must be at
// least one block.
std::size_t DrawingRecord::LastBlockPagesInUse() const {
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  const std::size_t used = std::size_t(next_ - blocks_.back().words.get()) * sizeof(quint32);
  return (used + page - 1) / page * page;
}

void DrawingRecord::Trim() {
  if (blocks_.empty() || trimmed_) return;
  const std::size_t usedBytes = LastBlockPagesInUse();
  // Only pages past the last used one are dropped. They stay mapped and come back zeroed when
  // written, so appending may go on.
  if (usedBytes < kBlockBytes)
    madvise(reinterpret_cast<char*>(blocks_.back().words.get()) + usedBytes, kBlockBytes - usedBytes, MADV_DONTNEED);
  trimmed_ = true;
}

void DrawingRecord::BecomeFull() {
  full_ = true;
  // The current statement may be recorded in part, so CompleteThrough stops one before it: a
  // change left out at statement 40 gives 39.
  fullAt_ = statement_;
  // Leaves no room in the block, which sends later calls of Append to the slow path, where full_
  // ends them.
  blockEnd_ = next_;
}

void DrawingRecord::AppendSlowly(Kind kind, qint32 a, qint32 b) {
  if (!recording_ || full_) return;
  quint64 step = statement_ - lastStatement_;
  const auto write = [this](quint32 head, qint32 a, qint32 b, std::ptrdiff_t words) {
    const quint32 entry[kMostWords] = {head, quint32(position_), quint32(a), quint32(b)};
    // Copies only the entry's own words, since fewer than four may be left in the block: with
    // three left, a turn still fits.
    std::copy_n(entry, words, next_);
    next_ += words;
    ++size_;
    lastStatement_ = statement_;
  };
  // A step above 268435455 does not fit in 28 bits, so a kSkip entry carries it, low half first:
  // 4294967301 is stored as 5 and 1. The change itself then has step 0.
  if (step > kMaxStep) {
    if (!Room(WordsOf(Kind::kSkip))) return;
    write(quint32(Kind::kSkip), qint32(quint32(step)), qint32(quint32(step >> 32)), WordsOf(Kind::kSkip));
    step = 0;
  }
  if (!Room(WordsOf(kind))) return;
  write(quint32(kind) | quint32(step) << kKindBits, a, b, WordsOf(kind));
}

void DrawingRecord::AppendText(RecordedText text) {
  if (!recording_ || full_) return;
  // The text's own block of memory, with its header, and its place here.
  const std::size_t bytes = std::size_t(text.text.size()) * sizeof(QChar) + 32 + sizeof(RecordedText);
  if (textBytes_ + bytes > kRecordTextBytes) {
    BecomeFull();
    return;
  }
  // The entry is written first, with the index the text is about to get. If size_ has not moved,
  // the record has turned full and the text is dropped.
  const std::size_t before = size_;
  Append(Kind::kText, qint32(texts_.size()));
  if (size_ == before) return;
  textBytes_ += bytes;
  texts_.push_back(std::move(text));
}

std::size_t DrawingRecord::MemoryBytes() const {
  std::size_t bytes = blocks_.size() * kBlockBytes + texts_.size() * sizeof(RecordedText);
  // After Trim, the last block counts only with the pages in use.
  if (trimmed_) {
    bytes -= kBlockBytes - LastBlockPagesInUse();
  }
  for (const RecordedText& t : texts_) bytes += std::size_t(t.text.capacity()) * sizeof(QChar);
  return bytes + std::size_t(base_.sizeInBytes());
}

// ------------------------------------------------------------------ reading

DrawingRecord::Walker::Walker(const DrawingRecord& record, Heading heading)
    : record_(&record), followHeading_(heading == Heading::kFollow), state_(record.start_) {
  // Leading skips are taken at once, so NextStatement is right from the first call. The record
  // must outlive the walker and not be emptied while it reads.
  TakeSkips();
}

bool DrawingRecord::Walker::SettleSlowly() const {
  const std::vector<Block>& blocks = record_->blocks_;
  while (block_ < blocks.size()) {
    const quint32* start = blocks[block_].words.get();
    if (!at_) at_ = start;
    const bool last = block_ + 1 == blocks.size();
    // The last block grows while the run goes on.
    end_ = last ? record_->next_ : start + blocks[block_].used;
    if (at_ != end_) return true;
    if (last) return false;
    ++block_;
    at_ = end_ = nullptr;
  }
  return false;
}

std::size_t DrawingRecord::Walker::Index() const {
  Settle();
  // Settling first gives the end of one block and the start of the next the same number. Word 7 of
  // the second block is 524288 + 7 = 524295.
  return at_ ? block_ * kBlockWords + std::size_t(at_ - record_->blocks_[block_].words.get()) : 0;
}

void DrawingRecord::Walker::TakeSkips() {
  while (Settle() && Kind(*at_ & ((1u << kKindBits) - 1)) == Kind::kSkip) {
    statement_ += quint64(at_[2]) | quint64(at_[3]) << 32;
    at_ += WordsOf(Kind::kSkip);
  }
}

quint64 DrawingRecord::Walker::NextStatement() const {
  Settle();
  return statement_ + (*at_ >> kKindBits);
}

const DrawingRecord::Change& DrawingRecord::Walker::Next() {
  Settle();
  const quint32* e = at_;
  Change& c = change_;
  // The low four bits are the kind, the rest the step. A right turn by 90 at position 12, one
  // statement after the last change, is stored as 20, 12, 90: 20 & 15 is kTurnRight and 20 >> 4 is
  // 1.
  c.kind = Kind(e[0] & ((1u << kKindBits) - 1));
  at_ += WordsOf(c.kind);
  statement_ += e[0] >> kKindBits;
  // Words beyond the entry's own belong to the next entry or were never written, so they are not
  // read.
  const qint32 a = WordsOf(c.kind) > 2 ? qint32(e[2]) : 0;
  const qint32 b = WordsOf(c.kind) > 3 ? qint32(e[3]) : 0;
  c.mark = {statement_, qint32(e[1])};
  // Cursor and pen are taken before the switch changes them: a width change still reports the old
  // width.
  c.from = state_.cursor;
  c.to = QPoint(a, b);
  c.text = nullptr;
  c.penWidth = state_.penWidth;
  c.penColor = state_.penColor;
  switch (c.kind) {
    case Kind::kLine:
    case Kind::kMove: state_.point = state_.cursor = c.to; break;
    case Kind::kText:
      c.text = &record_->texts_[std::size_t(a)];
      // The middle of the turtle picture, which lies 2 pixels right of and
      // below the turtle's point.
      c.to = QPoint(Wrap32(qint64(state_.point.x()) + 2), Wrap32(qint64(state_.point.y()) + 2));
      // Only the cursor moves to the text's origin; the turtle's point stays.
      state_.cursor = c.to;
      break;
    case Kind::kClean: break;
    case Kind::kTurnRight:
      if (followHeading_) state_.heading = TurnedRight(state_.heading, a);
      break;
    case Kind::kTurnLeft:
      if (followHeading_) state_.heading = TurnedLeft(state_.heading, a);
      break;
    case Kind::kPenDown: state_.penDown = a != 0; break;
    case Kind::kPenWidth: state_.penWidth = a; break;
    case Kind::kPenColor: state_.penColor = QRgb(a); break;
    case Kind::kTextSize: state_.textSize = a; break;
    case Kind::kVisible: state_.visible = a != 0; break;
    case Kind::kHome: state_ = AtHome(state_, c.to); break;
    case Kind::kSkip: break;
  }
  TakeSkips();
  return c;
}

TurtleState DrawingRecord::StateAfter(quint64 statement) const {
  // Replays from the start, so the cost grows with the changes passed. Changes made before the
  // first statement are marked 0 and count even for statement 0.
  Walker walker(*this);
  while (!walker.AtEnd() && walker.NextStatement() <= statement) walker.Next();
  return walker.State();
}

// Stops at the first change past the statement. The visitor gets a reference that the next step
// overwrites, so it has to copy what it keeps.
template <class Visit>
void DrawingRecord::VisitUpTo(quint64 statement, Visit visit) const {
  for (Walker walker(*this, Walker::Heading::kIgnore); !walker.AtEnd() && walker.NextStatement() <= statement;)
    visit(walker.Next());
}

std::optional<StatementMark> DrawingRecord::PickAt(QPoint point, quint64 statement) const {
  std::optional<StatementMark> topmost;
  // Changes come in drawing order, so the last match is the one on top.
  VisitUpTo(statement, [&](const Change& c) {
    if (c.kind == Kind::kClean)
      topmost.reset();
    else if ((c.kind == Kind::kLine && LineNear(c, point)) || (c.kind == Kind::kText && TextNear(c, point)))
      topmost = c.mark;
  });
  return topmost;
}

DrawingRecord::Drawn DrawingRecord::DrawnBy(int position, quint64 statement) const {
  Drawn drawn;
  VisitUpTo(statement, [&](const Change& c) {
    // This precedes the position test because a clean by any statement wipes out what this one
    // drew.
    if (c.kind == Kind::kClean) drawn = {};
    if (c.mark.position != position) return;
    if (c.kind == Kind::kLine) drawn.lines.push_back({c.from, c.to, c.penWidth, c.penColor, c.mark});
    if (c.kind == Kind::kText && !c.text->bounds.isEmpty()) drawn.texts.push_back(c.text->bounds);
  });
  return drawn;
}

}  // namespace telvaro
