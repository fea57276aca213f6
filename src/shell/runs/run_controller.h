#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "interpreter/interpreter.h"
#include "shell/runs/frame_ticker.h"
#include "shell/runs/glide_view.h"

namespace telvaro {

class DrawingPanel;
class Turtle;

// How fast a run goes: as fast as it can (the default), three speeds at
// which every statement takes its time and its drawing glides, and one
// statement per Step command.
enum class RunSpeed { Full, Fast, Slow, VerySlow, StepByStep };

// Where a run stands: none under way, a full-speed stretch, a paced run
// (one statement per time slot), or paused until Run or Step.
enum class RunPhase { Idle, FullSpeed, Paced, Paused };

// Drives the runs of the interpreter at the speed the pupil chose, from the
// event loop: nothing else runs while a statement does, and no statement
// runs while the window handles an event. At full speed a timer runs the
// statements in batches of a few milliseconds, and the drawing is shown
// about once a frame. At the other speeds a timer runs one statement per
// time slot and shows its drawing as it happens (GlideView); the canvas is
// drawn by the statements exactly as at full speed. A wait statement holds
// the run still for its time, with the window live. The speed may change
// and Step may be used at any moment of a run.
class RunController : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // How long a statement lasts at each paced speed.
  struct Timing {
    std::chrono::milliseconds fast{50};
    std::chrono::milliseconds slow{250};
    std::chrono::milliseconds verySlow{1000};
    // How long the glide of a statement run by the Step command lasts when
    // no paced speed is chosen.
    std::chrono::milliseconds step{400};
    // How often the drawing is redrawn: a glide, and what a full-speed
    // stretch drew.
    std::chrono::milliseconds frame{16};
  };
  // A statement glides during this share of its time and shows its end
  // for the rest.
  static constexpr double kGlideShare = 0.75;

  RunController(Interpreter& interpreter, Turtle& turtle, DrawingPanel& panel, QObject* parent = nullptr);
  ~RunController() override;

  void SetTiming(const Timing& timing) { timing_ = timing; }
  // Steady time; tests pass a clock they move themselves and call Tick().
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  RunSpeed Speed() const { return speed_; }
  void SetSpeed(RunSpeed speed);

  RunPhase Phase() const { return phase_; }
  // A run is under way: running or paused.
  bool Active() const { return phase_ != RunPhase::Idle; }
  bool Paused() const { return phase_ == RunPhase::Paused; }
  bool AtFullSpeed() const { return phase_ == RunPhase::FullSpeed; }

  // Drives a run that the interpreter has just started, or continues a
  // paused one, at the chosen speed. At full speed the first batch of
  // statements follows from the event loop; at the other speeds the first
  // statement runs before it returns. While a run goes on it does nothing.
  void Run();
  // Runs one statement (starting a run the interpreter has just started)
  // and pauses after it. A full-speed stretch pauses instead of running its
  // next batch.
  void StepOnce();
  // Ends the run; a statement's wait ends with it.
  void Stop();
  // Asked by the wait statement that is running: the next statement comes
  // this long after it. The statement's own end (its highlight, its mark,
  // the slot it ran in) comes after the wait, as if it had lasted so long.
  void Wait(std::chrono::milliseconds time);

  // The timer's work: the next frame of a glide, the next statement when
  // its time has come.
  void Tick();
  const GlideView& Glide() const { return *view_; }

 signals:
  // A paced or stepped statement has run and its glide begins; also the
  // last statement of a full-speed stretch that paused or slowed down.
  void StatementRun(const StatementSpan& statement);
  // A statement added lines to the message section (any speed).
  void StatementReported(const StatementSpan& statement);
  // About once a frame during a full-speed stretch: the window shows the
  // drawing and the messages so far.
  void ChangesDue();
  // The drawing now shows everything the statements so far did.
  void StateShown();
  // Running, paused, or no run.
  void PhaseChanged();
  void Finished();

 private:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;
  void SetPhase(RunPhase phase);
  void RunAtFullSpeed();
  // A batch of a full-speed stretch.
  void RunBatch();
  // The end of a full-speed stretch that slowed down or paused.
  void LeaveFullSpeed();
  void StartPacing();
  // Runs one statement and begins its glide; false when the run ended or
  // the statement waits, and its end is still to come.
  bool RunStatement(Duration glideTime);
  // Shows the statement that ran and begins its glide; false when it ended
  // the run.
  bool EndStatement();
  // The time after a statement that ran in a slot of `period`.
  void EndSlot(Duration period);
  void EndWait();
  void EndGlide();
  void Finish();
  void Schedule();
  Duration Period(RunSpeed speed) const;
  // The glide of a statement run at `speed` (by Step at any speed).
  Duration GlideTime(RunSpeed speed) const;
  // The part of the canvas the panel shows.
  QRect VisibleCanvas() const;

  Interpreter& interpreter_;
  Turtle& turtle_;
  DrawingPanel& panel_;
  GlideView* view_;
  Clock clock_;
  Timing timing_;
  QTimer timer_;
  // Starts the next batch of a full-speed stretch.
  QTimer batchTimer_;
  // Ends a wait statement's wait.
  QTimer waitTimer_;
  // Ends a batch after its time.
  std::unique_ptr<FrameTicker> ticker_;
  TimePoint lastFrame_;

  RunSpeed speed_ = RunSpeed::Full;
  RunPhase phase_ = RunPhase::Idle;
  // A wait statement's wait: no statement runs until it is over.
  bool waiting_ = false;
  bool pauseRequested_ = false;
  // The statement under way, from before it ran until it ends: how long it
  // glides, the period of the slot it runs in (none for a step), its glide
  // as far as the turtle before it tells, and the part of the canvas shown.
  Duration statementGlide_{};
  std::optional<Duration> statementSlot_;
  telvaro::Glide statementStart_;
  QPoint visibleTopLeft_;
  TimePoint slotStart_;
  TimePoint nextDue_;
  TimePoint glideStart_;
  Duration glideTime_{};
  // The canvas the panel showed before the statement whose glide shows.
  QImage before_;
  QRect changed_;
};

}  // namespace telvaro
