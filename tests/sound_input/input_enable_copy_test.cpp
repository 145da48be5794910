// The input enables kept with a saved game: their byte order and the round trip.
#include <gtest/gtest.h>

#include "sound_input/input.h"
#include "sound_input/input_enable_copy.h"
#include "support/game_state_fixture.h"

namespace {

using InputEnableCopyTest = GameStateTest;

// Each switch turned off alone lands on its own byte, and comes back from it alone.
TEST_F(InputEnableCopyTest, EachSwitchHasItsByte) {
  struct Case {
    uint8_t InputStateRecord::*flag;
    size_t byte;
  };
  const Case cases[] = {
      {&InputStateRecord::DecideEnabled, 0},        {&InputStateRecord::PlayerDecideEnabled, 1},
      {&InputStateRecord::CancelEnabled, 2},        {&InputStateRecord::PlayerCancelEnabled, 3},
      {&InputStateRecord::SubEnabled, 4},           {&InputStateRecord::PlayerSubEnabled, 5},
      {&InputStateRecord::DownEnabled, 6},          {&InputStateRecord::PlayerDownEnabled, 7},
      {&InputStateRecord::LeftEnabled, 8},          {&InputStateRecord::PlayerLeftEnabled, 9},
      {&InputStateRecord::RightEnabled, 10},        {&InputStateRecord::PlayerRightEnabled, 11},
      {&InputStateRecord::UpEnabled, 12},           {&InputStateRecord::PlayerUpEnabled, 13},
      {&InputStateRecord::MouseEnabled, 270},       {&InputStateRecord::PadEnabled, 271},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    InputState.Reset();
    InputState.*c.flag = 0;
    InputEnableCopy copy;
    copy.fill(7);
    StoreInputEnables(copy);
    for (size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(copy[i], i == c.byte ? 0 : 1) << i;

    // Applied to a fresh state, the copy turns that switch off and no other.
    InputState.Reset();
    ApplyInputEnables(copy);
    EXPECT_EQ(InputState.*c.flag, 0);
    InputState.*c.flag = 1;
    InputEnableCopy again;
    StoreInputEnables(again);
    for (uint8_t b : again) EXPECT_EQ(b, 1);
  }
}

// The key switches follow the 14 flags in key-code order.
TEST_F(InputEnableCopyTest, KeySwitchesFollowTheFlags) {
  InputState.Reset();
  InputState.KeyEnabled[0] = 0;
  InputState.KeyEnabled[DX_KEY_COUNT - 1] = 0;
  InputEnableCopy copy;
  StoreInputEnables(copy);
  EXPECT_EQ(copy[14], 0);
  EXPECT_EQ(copy[15], 1);
  EXPECT_EQ(copy[269], 0);
  InputState.Reset();
  ApplyInputEnables(copy);
  EXPECT_EQ(InputState.KeyEnabled[0], 0);
  EXPECT_EQ(InputState.KeyEnabled[1], 1);
  EXPECT_EQ(InputState.KeyEnabled[DX_KEY_COUNT - 1], 0);
}

}  // namespace
