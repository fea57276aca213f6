#pragma once

#include "shell/runs/run_controller.h"

namespace telvaro {

// Where the pupil's exit stands.
enum class CloseRequest {
  None,
  // Confirmed during a run: the window closes when the run ends.
  AfterRun,
  // Confirmed: the window closes without asking again.
  Confirmed,
};

// What a close of the window does once the pupil has confirmed it.
enum class CloseAction {
  Close,
  // The run goes on to its end, or to Stop; the window closes after it.
  AwaitRun,
  // A paced or paused run could take all day: it stops, and the window
  // closes after it.
  StopRun,
};

// What the window accepts in a state of a run and of its closing. The
// commands not named here (the File, Edit, Options and Help menus, the
// palette) are accepted at any time, a run's between two of its statements.
struct RunAcceptance {
  // Run: starts a run, or goes on with a paused one.
  bool run;
  bool step;
  bool stop;
  // The speed items and the speed box.
  bool speed;
  // Typing and the editing commands in the code section.
  bool editing;
  // The save and exit questions come before a close.
  bool askBeforeClosing;
  CloseAction close;
};

constexpr RunAcceptance Accepted(RunPhase phase, CloseRequest close) {
  return {
      // Runs never overlap.
      .run = phase == RunPhase::Idle || phase == RunPhase::Paused,
      // The pupil may pause, slow down, speed up or end a run at any
      // moment, and edit the code meanwhile: the run reads the text it
      // started with.
      .step = true,
      .stop = true,
      .speed = true,
      .editing = true,
      .askBeforeClosing = close != CloseRequest::Confirmed,
      .close = phase == RunPhase::Idle        ? CloseAction::Close
               : phase == RunPhase::FullSpeed ? CloseAction::AwaitRun
                                              : CloseAction::StopRun,
  };
}

}  // namespace telvaro
