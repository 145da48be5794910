// The share of a frame that the work on a long text (its codes' expansion, its layout, a
// downloaded text's landing) may take before the frame goes on: steps of work until the
// share's time (20 ms unless given) has passed since it began, the first step always, so
// that a short text is whole in the frame that takes it. A test gives the share as a number
// of steps instead: how many frames a text takes is then the same in every build and on
// every machine.
#pragma once

#include <chrono>

class TextFrameShare {
 public:
  explicit TextFrameShare(std::chrono::milliseconds time = std::chrono::milliseconds{20});

  // Whether the share has room for another step, which it then counts. The first call
  // answers true.
  bool TakeStep();
  // The steps a test gave the share, or 0 for the share by the clock.
  int Steps() const { return steps_; }
  // Where the share by the clock ends.
  std::chrono::steady_clock::time_point End() const { return end_; }

 private:
  const int steps_;
  const std::chrono::steady_clock::time_point end_;
  int taken_ = 0;
};

// Makes every later share `steps` steps of work (0: by the clock again, as a game-state
// reset leaves it).
void SetTextFrameStepsForTest(int steps);
