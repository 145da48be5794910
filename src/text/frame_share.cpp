/*
 * A function-local static holds the test's step count, and each TextFrameShare copies it at
 * construction. TakeStep always grants the first step, then counts against those steps or the
 * clock.
 */
#include "text/frame_share.h"

#include "foundation/game_state_reset.h"

namespace {

int& StepsPerFrame() {
  static int steps = 0;
  return steps;
}
const GameStateRegistrar kStepsPerFrameReset{"text frame share", [] { StepsPerFrame() = 0; }};

}  // namespace

TextFrameShare::TextFrameShare(std::chrono::milliseconds time)
    : steps_(StepsPerFrame()), end_(std::chrono::steady_clock::now() + time) {}

bool TextFrameShare::TakeStep() {
  const bool room = taken_ == 0 || (steps_ > 0 ? taken_ < steps_ : std::chrono::steady_clock::now() < end_);
  if (room) ++taken_;
  return room;
}

void SetTextFrameStepsForTest(int steps) { StepsPerFrame() = steps > 0 ? steps : 0; }
