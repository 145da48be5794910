// Start-up and the scene loop on the demo game, in process: the demo's parallel common
// event runs once per frame, its call returns the doubled argument, its loop skips and
// breaks, its label jump passes over a reset and its reservation runs once.
#include <gtest/gtest.h>


#include "display/scene_requests.h"
#include "gamedata/common_events.h"
#include "gamedata/variables.h"
#include "support/demo_run.h"

namespace {

// The demo's common events and their self variables.
constexpr int kClock = 60, kReserved = 62;
int Self(int commonEvent, int n) { return GetVariable(15000000 + commonEvent * 100 + n); }

using DemoEvents = testsupport::DemoRun;

TEST_F(DemoEvents, TheParallelClockRunsOncePerFrameAndItsCallReturns) {
  ASSERT_GT(GameCommonEvents.Size(), static_cast<size_t>(kReserved));
  ASSERT_EQ(GameCommonEvents.events[kClock].name, "からくり時計");
  // New game on the title: the title's event holds the idle moments until then.
  NewGame();
  Passes(5);
  const int first = Self(kClock, 0);
  EXPECT_GE(first, 4);
  Passes(10);
  EXPECT_EQ(Self(kClock, 0), first + 10) << "once per frame";
  EXPECT_EQ(Self(kClock, 1), 2 * Self(kClock, 0)) << "the call returned the doubled argument";
  EXPECT_EQ(Self(kClock, 3), 1 + 3) << "pass 2 continued, pass 4 broke, the jump kept the sum";
  EXPECT_EQ(Self(kReserved, 0), 1) << "the reservation ran once";
  EXPECT_EQ(SceneInEffect(), 1);
}

}  // namespace
