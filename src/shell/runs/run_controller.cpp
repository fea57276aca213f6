#include "shell/runs/run_controller.h"

#include <QPen>

#include <algorithm>
#include <cmath>

#include "shell/drawing_panel/drawing_panel.h"
#include "turtle/turtle.h"

namespace telvaro {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// How long a batch of a full-speed stretch runs before the window gets its
// turn: short enough that Stop and typing are answered at once, long enough
// that the turns of the event loop cost next to nothing.
constexpr milliseconds kBatchTime{4};

// Pens wider than this are drawn this wide, as the turtle draws them.
constexpr int kWidestPen = 3 * kCanvasSize;

// What a glide takes from the turtle before its statement.
Glide GlideFrom(const Turtle& before) {
  Glide glide;
  glide.from = before.TurtlePoint();
  glide.fromAngle = before.PictureAngle();
  glide.visibleBefore = before.Visible();
  if (before.PenDown()) {
    glide.pen = QPen(before.PenColor(), std::min(before.PenWidth(), kWidestPen), Qt::SolidLine, Qt::RoundCap,
                     Qt::RoundJoin);
    glide.lineFrom = before.CanvasCursor();
  }
  return glide;
}

// The glide of a statement, from its start and the turtle after it.
Glide GlideTo(Glide glide, const Turtle& after, Command command, QRect changed) {
  glide.to = after.TurtlePoint();
  glide.toAngle = after.PictureAngle();
  glide.visibleAfter = after.Visible();
  glide.changed = changed;
  switch (command) {
    case Command::kForward:
    case Command::kBackward:
      glide.kind = Glide::Kind::Move;
      break;
    case Command::kRight:
    case Command::kLeft: {
      glide.kind = Glide::Kind::Turn;
      // Whole turns beyond the first look the same and would only spin the
      // picture too fast to follow.
      const long double turn = glide.toAngle - glide.fromAngle;
      if (std::fabs(turn) > 360) {
        long double rest = std::fmod(turn, 360.0L);
        if (rest == 0) rest = turn > 0 ? 360 : -360;
        glide.toAngle = glide.fromAngle + rest;
      }
      break;
    }
    default: break;
  }
  // Only a move draws its line as it goes.
  if (glide.kind != Glide::Kind::Move) {
    glide.pen.reset();
    glide.lineFrom = QPoint();
  }
  return glide;
}

}  // namespace

RunController::RunController(Interpreter& interpreter, Turtle& turtle, DrawingPanel& panel, QObject* parent)
    : QObject(parent),
      interpreter_(interpreter),
      turtle_(turtle),
      panel_(panel),
      view_(new GlideView(panel)),
      clock_([] { return std::chrono::steady_clock::now(); }) {
  for (QTimer* timer : {&timer_, &batchTimer_, &waitTimer_}) timer->setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  waitTimer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &RunController::Tick);
  connect(&batchTimer_, &QTimer::timeout, this, &RunController::RunBatch);
  connect(&waitTimer_, &QTimer::timeout, this, &RunController::EndWait);
}

RunController::~RunController() = default;

void RunController::SetPhase(RunPhase phase) {
  if (phase_ == phase) return;
  phase_ = phase;
  emit PhaseChanged();
}

void RunController::SetSpeed(RunSpeed speed) {
  if (speed_ == speed) return;
  speed_ = speed;
  // A full-speed stretch notices the change at its next batch.
  if (phase_ != RunPhase::Paced) return;
  if (speed == RunSpeed::StepByStep) {
    SetPhase(RunPhase::Paused);
  } else if (speed == RunSpeed::Full) {
    nextDue_ = clock_();
  } else {
    // A faster speed takes effect at once, a slower one from the next slot.
    nextDue_ = std::min(nextDue_, slotStart_ + Period(speed));
    if (view_->Active()) glideTime_ = std::min(glideTime_, GlideTime(speed));
  }
  Schedule();
}

void RunController::Run() {
  if (waiting_ || phase_ == RunPhase::FullSpeed || phase_ == RunPhase::Paced) return;
  switch (speed_) {
    case RunSpeed::Full: RunAtFullSpeed(); break;
    case RunSpeed::StepByStep: StepOnce(); break;
    default: StartPacing(); break;
  }
}

void RunController::StepOnce() {
  if (phase_ == RunPhase::FullSpeed) {
    pauseRequested_ = true;
    return;
  }
  if (waiting_) return;
  EndGlide();
  SetPhase(RunPhase::Paused);
  statementSlot_.reset();
  if (RunStatement(GlideTime(speed_))) Schedule();
}

void RunController::Stop() {
  interpreter_.Stop();
  if (phase_ == RunPhase::Idle) return;
  if (waiting_) {
    // The wait statement ends here, reporting what it reported.
    waiting_ = false;
    if (interpreter_.LastStatement()->reported) emit StatementReported(*interpreter_.LastStatement());
  }
  Finish();
}

void RunController::Wait(std::chrono::milliseconds time) {
  if (phase_ == RunPhase::Idle || time <= milliseconds::zero()) return;
  waiting_ = true;
  waitTimer_.start(time);
}

void RunController::EndWait() {
  if (!waiting_) return;
  waiting_ = false;
  if (phase_ == RunPhase::FullSpeed) {
    if (interpreter_.LastStatement()->reported) emit StatementReported(*interpreter_.LastStatement());
    batchTimer_.start(0);
    return;
  }
  if (!EndStatement()) return;
  if (statementSlot_) EndSlot(*statementSlot_);
  Schedule();
}

void RunController::RunAtFullSpeed() {
  EndGlide();
  timer_.stop();
  pauseRequested_ = false;
  SetPhase(RunPhase::FullSpeed);
  ticker_ = std::make_unique<FrameTicker>(kBatchTime);
  lastFrame_ = std::chrono::steady_clock::now();
  batchTimer_.start(0);
}

void RunController::RunBatch() {
  if (phase_ != RunPhase::FullSpeed || waiting_) return;
  if (speed_ != RunSpeed::Full || pauseRequested_) {
    LeaveFullSpeed();
    return;
  }
  // A tick left from before belongs to no batch.
  (void)ticker_->TakeDue();
  do {
    if (!interpreter_.Step()) {
      Finish();
      return;
    }
    // EndWait goes on with the stretch.
    if (waiting_) return;
    const StatementSpan& statement = *interpreter_.LastStatement();
    if (statement.reported) emit StatementReported(statement);
  } while (!ticker_->TakeDue());
  const TimePoint now = std::chrono::steady_clock::now();
  if (now - lastFrame_ >= timing_.frame) {
    lastFrame_ = now;
    emit ChangesDue();
  }
  batchTimer_.start(0);
}

void RunController::LeaveFullSpeed() {
  ticker_.reset();
  // From here the drawing is shown statement by statement, beginning with
  // what the stretch drew.
  const QRect changed = turtle_.TakeDirtyRect();
  panel_.update(changed.translated(DrawingPanel::kCanvasOrigin));
  panel_.ShowChanges();
  emit StateShown();
  if (const std::optional<StatementSpan>& last = interpreter_.LastStatement()) emit StatementRun(*last);
  if (pauseRequested_ || speed_ == RunSpeed::StepByStep)
    SetPhase(RunPhase::Paused);
  else
    StartPacing();
}

void RunController::StartPacing() {
  SetPhase(RunPhase::Paced);
  // The statement that a Step showed finishes its glide first.
  nextDue_ = view_->Active() ? glideStart_ + glideTime_ : clock_();
  Tick();
}

void RunController::Tick() {
  if (waiting_ || phase_ == RunPhase::Idle || phase_ == RunPhase::FullSpeed) return;
  const TimePoint now = clock_();
  if (view_->Active()) {
    if (now >= glideStart_ + glideTime_)
      EndGlide();
    else
      view_->SetProgress(std::chrono::duration<double>(now - glideStart_) / glideTime_);
  }
  if (phase_ == RunPhase::Paced && now >= nextDue_) {
    if (speed_ == RunSpeed::Full) {
      RunAtFullSpeed();
      return;
    }
    const Duration period = Period(speed_);
    // Slots keep to their schedule, so that a run of n statements takes n
    // periods; after a long pause (a wait) the schedule starts afresh.
    slotStart_ = now - nextDue_ > period ? now : nextDue_;
    // A glide cut short by a faster speed shows its end first.
    EndGlide();
    statementSlot_ = period;
    if (!RunStatement(GlideTime(speed_))) return;
    EndSlot(period);
  }
  Schedule();
}

void RunController::EndSlot(Duration period) {
  nextDue_ = slotStart_ + period;
  // A statement that took long itself (a wait) still gets its glide and
  // the rest of a slot after it.
  const TimePoint glideEnd = glideStart_ + glideTime_;
  if (nextDue_ < glideEnd) nextDue_ = glideEnd + (period - glideTime_);
}

bool RunController::RunStatement(Duration glideTime) {
  const QRect visible = VisibleCanvas();
  before_ = turtle_.Canvas().copy(visible);
  visibleTopLeft_ = visible.topLeft();
  statementStart_ = GlideFrom(turtle_);
  statementGlide_ = glideTime;
  if (!interpreter_.Step()) {
    Finish();
    return false;
  }
  return !waiting_ && EndStatement();
}

bool RunController::EndStatement() {
  const StatementSpan statement = *interpreter_.LastStatement();
  if (statement.reported) emit StatementReported(statement);
  // Stopped, or an error that ends the run.
  if (interpreter_.Halted() || interpreter_.Failed()) {
    Finish();
    return false;
  }
  emit StatementRun(statement);
  changed_ = turtle_.TakeDirtyRect();
  glideStart_ = clock_();
  glideTime_ = statementGlide_;
  view_->Begin(GlideTo(statementStart_, turtle_, statement.command, changed_), before_, visibleTopLeft_);
  return true;
}

void RunController::EndGlide() {
  if (!view_->Active()) return;
  view_->End();
  before_ = QImage();
  panel_.update(changed_.translated(DrawingPanel::kCanvasOrigin));
  panel_.ShowChanges();
  emit StateShown();
}

void RunController::Finish() {
  for (QTimer* timer : {&timer_, &batchTimer_, &waitTimer_}) timer->stop();
  waiting_ = false;
  ticker_.reset();
  // After Stop or an error the next step unwinds the run without running
  // anything.
  if (interpreter_.Running()) interpreter_.Step();
  EndGlide();
  SetPhase(RunPhase::Idle);
  emit Finished();
}

void RunController::Schedule() {
  if (phase_ == RunPhase::Idle || phase_ == RunPhase::FullSpeed) {
    timer_.stop();
    return;
  }
  const TimePoint now = clock_();
  TimePoint next = TimePoint::max();
  if (view_->Active()) next = std::min(now + timing_.frame, glideStart_ + glideTime_);
  if (phase_ == RunPhase::Paced) next = std::min(next, nextDue_);
  if (next == TimePoint::max()) {
    timer_.stop();
    return;
  }
  // Rounded up: a timer that fires a little early would find nothing due.
  const auto wait = std::chrono::ceil<milliseconds>(std::max(next - now, Duration::zero()));
  timer_.start(wait);
}

RunController::Duration RunController::Period(RunSpeed speed) const {
  switch (speed) {
    case RunSpeed::Fast: return timing_.fast;
    case RunSpeed::Slow: return timing_.slow;
    case RunSpeed::VerySlow: return timing_.verySlow;
    case RunSpeed::Full:
    case RunSpeed::StepByStep: break;
  }
  return timing_.step;
}

RunController::Duration RunController::GlideTime(RunSpeed speed) const {
  if (speed == RunSpeed::Full || speed == RunSpeed::StepByStep) return timing_.step;
  return duration_cast<Duration>(Period(speed) * kGlideShare);
}

QRect RunController::VisibleCanvas() const {
  return panel_.contentsRect().translated(-DrawingPanel::kCanvasOrigin) & QRect(0, 0, kCanvasSize, kCanvasSize);
}

}  // namespace telvaro
