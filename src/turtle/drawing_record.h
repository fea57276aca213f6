#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace telvaro {

// The most changes one record holds: 5 million of at most 16 bytes, 80 MB,
// far more than a pupil's drawing makes (W1's 100,000 lines make 200,000). A
// run that makes more keeps the earliest ones, and its history stops there.
inline constexpr std::size_t kRecordEntryLimit = 5'000'000;
// The most memory the written texts of one record take, counted as their
// characters and a fixed share for each text: a loop that writes again and
// again, a long text or a short one, fills it long before the changes.
inline constexpr std::size_t kRecordTextBytes = 32 << 20;

// How far from a line's edge or a text's box a canvas point still picks it.
inline constexpr int kPickTolerance = 3;

// The turtle as far as it shows: on the canvas, in its picture and in the
// watch panel.
struct TurtleState {
  QPoint point;
  // Where the next line starts (after a write, the text's origin).
  QPoint cursor;
  double heading = 0;
  bool penDown = false;
  bool visible = true;
  qint32 penWidth = 1;
  QRgb penColor = 0xFF000000;
  qint32 textSize = 8;

  // The angle at which the turtle picture is shown, as Turtle::PictureAngle.
  long double PictureAngle() const;
  bool operator==(const TurtleState&) const = default;
};

// The angle, in degrees, at which the turtle picture is shown for a heading
// in radians.
long double PictureAngleOf(double heading);

// The heading after a turn by `degrees`: the turtle and the record's replay
// share these, so a replayed heading equals the turtle's bit for bit.
double TurnedRight(double heading, qint32 degrees);
double TurnedLeft(double heading, qint32 degrees);

// `state` after home at `home`: upright there, pen up, one pixel wide and
// black, shown.
TurtleState AtHome(TurtleState state, QPoint home);

// A text the turtle wrote, kept apart from the changes, which stay small.
struct RecordedText {
  QString text;
  // The height of its font in pixels; 0 when nothing was drawn (an empty
  // text, a size below one pixel, no fonts).
  int pixelHeight = 0;
  // From the top of the text to its baseline, in pixels.
  double ascent = 0;
  // The canvas pixels the drawn glyphs' advances cover; empty when nothing
  // of it lies on the canvas.
  QRect bounds;
};

// Which statement of a run a change belongs to.
struct StatementMark {
  // The run's statement counter: 1 for the first statement run; 0 before
  // the first.
  quint64 statement = 0;
  // The offset of the statement's first word in the run's program text
  // (Interpreter::Program(), whose position map gives line and column); -1
  // for a change made outside any statement.
  int position = -1;
  bool operator==(const StatementMark&) const = default;
};

// A line drawn by the turtle, with the pen it was drawn with.
struct RecordedLine {
  QPoint from;
  QPoint to;
  qint32 penWidth = 1;
  QRgb penColor = 0xFF000000;
  StatementMark mark;
};

// What a run did to the canvas and the turtle, change by change, each with
// the statement that made it: every line (pen down), move (pen up), turn,
// written text, clean, home, and every change of pen, text size or
// visibility. The canvas is rebuilt from it up to any statement by
// DrawingReplay, through the turtle's own drawing code.
//
// A change is a few 32-bit words: its kind with the step of the statement
// counter from the change before, the statement's position, and what the
// kind needs (a point two, a turn's degrees, a width, a colour or the index
// of a text one, a clean none). A line takes 16 bytes and the turn that
// usually follows it 12; texts are kept apart. A turn keeps its degrees, not
// the heading: replayed through the turtle's own arithmetic it gives the
// same heading bit for bit. The changes live in blocks of 2 MB, each one
// huge page where the system offers them, as a fresh 4 KB page costs a
// fault and a long run makes hundreds; so a long run neither copies the
// changes as they grow nor needs one large piece of memory.
//
// The Turtle owns the record: Turtle::StartRecord begins a new one (the
// interpreter does at the start of every run), Turtle::RecordStatement
// names the statement that the following changes belong to.
class DrawingRecord {
 public:
  enum class Kind : quint8 {
    kLine,       // to (a, b) from the cursor, pen down; the turtle ends there
    kMove,       // to (a, b), pen up
    kText,       // texts_[a], written at the turtle point + (2, 2)
    kClean,      // the canvas filled white
    kTurnRight,  // by a degrees: heading := TurnedRight(heading, a)
    kTurnLeft,   // by a degrees: heading := TurnedLeft(heading, a)
    kPenDown,    // a: 1 down, 0 up
    kPenWidth,   // a
    kPenColor,   // a: the QRgb
    kTextSize,   // a
    kVisible,    // a: 1 shown, 0 hidden
    kHome,       // at (a, b): upright, pen up, width 1, black, shown
    kSkip,       // the statement counter steps by (a, b) as 64 bits: more than a change's field holds
  };

  // One change read back, with the statement it belongs to and the turtle's
  // state before it.
  struct Change {
    Kind kind = Kind::kClean;
    StatementMark mark;
    // kLine and kMove: from the cursor before to the target; kText and
    // kHome: `to` is the text's origin and the home point.
    QPoint from;
    QPoint to;
    // kText: the text.
    const RecordedText* text = nullptr;
    // The pen in effect.
    qint32 penWidth = 1;
    QRgb penColor = 0xFF000000;
  };

  // Reads the changes in order, keeping the turtle's state as it was after
  // each. A walker that has no use for the heading leaves it at the start's:
  // each turn's heading takes a long double division to compute.
  class Walker {
   public:
    enum class Heading { kFollow, kIgnore };
    explicit Walker(const DrawingRecord& record, Heading heading = Heading::kFollow);
    bool AtEnd() const { return !Settle(); }
    // The statement of the next change (AtEnd must be false).
    quint64 NextStatement() const;
    // Takes the next change and applies it to State(). The reference stays
    // valid until the next call.
    const Change& Next();
    const TurtleState& State() const { return state_; }
    // Where the walker stands: grows with every change read, and is the same
    // for every walker at the same change.
    std::size_t Index() const;

   private:
    // Stands the walker at the next entry, in this block or at the start of
    // the next, as far as the record has grown: false when there is none.
    bool Settle() const {
      return at_ != end_ || SettleSlowly();
    }
    bool SettleSlowly() const;
    // Steps over kSkip entries, adding them to statement_.
    void TakeSkips();

    const DrawingRecord* record_;
    // Where the next entry is and where the words known in its block end;
    // settling moves them, which does not change what the walker reads.
    mutable std::size_t block_ = 0;
    mutable const quint32* at_ = nullptr;
    mutable const quint32* end_ = nullptr;
    bool followHeading_;
    quint64 statement_ = 0;
    TurtleState state_;
    Change change_;
  };

  DrawingRecord();
  ~DrawingRecord();
  DrawingRecord(const DrawingRecord&) = delete;
  DrawingRecord& operator=(const DrawingRecord&) = delete;

  // Empties the record and records from here on, from `start` and `canvas`
  // (nullptr for a white canvas), which stays the record's base until
  // KeepBase copies it: until it first changes.
  void Start(const TurtleState& start, const QImage* canvas);
  // The base still is the canvas Start was given.
  bool BaseDue() const { return liveBase_ != nullptr; }
  // Copies the base before the canvas changes.
  void KeepBase();
  // Empties the record and records nothing until the next Start.
  void Discard();
  bool Recording() const { return recording_; }

  // The statement the following changes belong to; a plain store, as the
  // interpreter calls it once per statement.
  void SetStatement(quint64 statement, int position) {
    statement_ = statement;
    position_ = position;
  }

  // Adds a change made by the current statement: plain stores into the
  // current block, unless the block is nearly full, the record is, or the
  // counter made a step too large for a change.
  void Append(Kind kind, qint32 a = 0, qint32 b = 0) {
    const quint64 step = statement_ - lastStatement_;
    if (blockEnd_ - next_ < kMostWords || size_ >= kRecordEntryLimit || step > kMaxStep) {
      AppendSlowly(kind, a, b);
      return;
    }
    // Words past the change's own are overwritten by the next change.
    next_[0] = quint32(kind) | quint32(step) << kKindBits;
    next_[1] = quint32(position_);
    next_[2] = quint32(a);
    next_[3] = quint32(b);
    next_ += WordsOf(kind);
    ++size_;
    lastStatement_ = statement_;
  }
  // A text goes into the texts and its change into the changes.
  void AppendText(RecordedText text);

  // The canvas and the turtle when recording began; a null image for a
  // white canvas.
  const QImage& BaseCanvas() const { return liveBase_ ? *liveBase_ : base_; }
  const TurtleState& StartState() const { return start_; }
  // The last statement told by SetStatement: for a record of a run, the
  // statements the run executed.
  quint64 Statements() const { return statement_; }
  // The record reached kRecordEntryLimit or kRecordTextBytes and left out
  // the changes after it.
  bool Full() const { return full_; }
  // The statements whose changes are all in the record: Statements(), or
  // for a full record those before the statement whose change it left out.
  quint64 CompleteThrough() const { return full_ ? fullAt_ - 1 : statement_; }
  // The number of entries and the memory they and the texts take.
  std::size_t Size() const { return size_; }
  std::size_t MemoryBytes() const;
  // Gives the system back the memory of the last block that no change
  // uses: a run's record is complete.
  void Trim();

  // The turtle's state after `statement` statements.
  TurtleState StateAfter(quint64 statement) const;
  // The statement that drew the topmost line or text within kPickTolerance
  // pixels of canvas point `point` on the canvas as it stood after
  // `statement` statements (what a clean wiped out does not count); nothing
  // when none is that close.
  std::optional<StatementMark> PickAt(QPoint point, quint64 statement = kAll) const;
  // The lines and the texts' boxes that the statement at `position` drew
  // (in every pass of a repeat) and that still stood after `statement`
  // statements.
  struct Drawn {
    std::vector<RecordedLine> lines;
    std::vector<QRect> texts;
  };
  Drawn DrawnBy(int position, quint64 statement = kAll) const;

  static constexpr quint64 kAll = ~quint64(0);

 private:
  // An entry's words: the kind, then the step of the statement counter; the
  // position; the kind's values.
  static constexpr int kKindBits = 4;
  static constexpr quint64 kMaxStep = (quint64(1) << (32 - kKindBits)) - 1;
  static constexpr std::ptrdiff_t kMostWords = 4;
  static constexpr std::size_t kBlockBytes = std::size_t(2) << 20;
  static constexpr std::size_t kBlockWords = kBlockBytes / sizeof(quint32);
  static constexpr std::ptrdiff_t WordsOf(Kind kind) {
    switch (kind) {
      case Kind::kLine:
      case Kind::kMove:
      case Kind::kHome:
      case Kind::kSkip: return 4;
      case Kind::kClean: return 2;
      default: return 3;
    }
  }

  struct FreeBlock {
    void operator()(quint32* words) const;
  };
  struct Block {
    std::unique_ptr<quint32[], FreeBlock> words;
    // The words in use; for the last block, next_ tells.
    std::size_t used = 0;
  };

  void AppendSlowly(Kind kind, qint32 a, qint32 b);
  void BecomeFull();
  // Makes room for `words` more words: false when the record is full.
  bool Room(std::ptrdiff_t words);
  // The bytes of the last block's whole pages that changes use.
  std::size_t LastBlockPagesInUse() const;
  // Calls visit(change) for each change of the statements up to
  // `statement`, in one pass from the start: a visitor forgets what it found
  // at a clean.
  template <class Visit>
  void VisitUpTo(quint64 statement, Visit visit) const;

  bool recording_ = false;
  quint64 statement_ = 0;
  qint32 position_ = -1;
  quint64 lastStatement_ = 0;
  quint32* next_ = nullptr;
  quint32* blockEnd_ = nullptr;
  std::vector<Block> blocks_;
  std::size_t size_ = 0;
  // Trim gave back the unused end of the last block.
  bool trimmed_ = false;
  // A deque: it grows without copying or leaving capacity unused.
  std::deque<RecordedText> texts_;
  std::size_t textBytes_ = 0;
  bool full_ = false;
  quint64 fullAt_ = 0;
  QImage base_;
  const QImage* liveBase_ = nullptr;
  // The memory of the last base, kept for the next: a fresh 16 MB costs
  // thousands of page faults, which at the start of a run in the window
  // took longer than its first statements.
  QImage spareBase_;
  TurtleState start_;
};

}  // namespace telvaro
