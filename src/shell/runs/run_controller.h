#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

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

// Drives the runs of the interpreter at the speed the pupil chose. At full
// speed a run is one loop of Step() calls that returns when the run ends.
// At the other speeds a timer runs one statement per time slot and shows
// its drawing as it happens (GlideView), so the window stays live between
// statements; the canvas is drawn by the statements exactly as at full
// speed. The speed may change and Step may be used at any moment of a run.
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
    // How often a glide is redrawn.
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

  // A run is under way: running or paused.
  bool Active() const { return phase_ != Phase::Idle; }
  bool Paused() const { return phase_ == Phase::Paused; }
  bool AtFullSpeed() const { return phase_ == Phase::FullSpeed; }

  // Drives a run that the interpreter has just started, or continues a
  // paused one, at the chosen speed. At full speed it returns when the run
  // has ended, changed speed or paused; at the others after the first
  // statement. While a run goes on it does nothing.
  void Run();
  // Runs one statement (starting a run the interpreter has just started)
  // and pauses after it. During a full-speed stretch it pauses at once.
  void StepOnce();
  // Ends the run after the statement under way.
  void Stop();
  // True about once per frame during a full-speed stretch, when the window
  // should show what changed and let events through.
  bool FrameDue() { return ticker_ && ticker_->TakeDue(); }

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
  // The drawing now shows everything the statements so far did.
  void StateShown();
  // Running, paused, or no run.
  void PhaseChanged();
  void Finished();

 private:
  enum class Phase { Idle, FullSpeed, Paced, Paused };
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  void SetPhase(Phase phase);
  void RunAtFullSpeed();
  void StartPacing();
  // Runs one statement and begins its glide; false when the run ended.
  bool RunStatement(Duration glideTime);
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
  std::unique_ptr<FrameTicker> ticker_;

  RunSpeed speed_ = RunSpeed::Full;
  Phase phase_ = Phase::Idle;
  // Inside Step(): a wait statement lets events in, Tick among them.
  bool inStatement_ = false;
  bool pauseRequested_ = false;
  TimePoint slotStart_;
  TimePoint nextDue_;
  TimePoint glideStart_;
  Duration glideTime_{};
  // The canvas the panel showed before the statement whose glide shows.
  QImage before_;
  QRect changed_;
};

}  // namespace telvaro
