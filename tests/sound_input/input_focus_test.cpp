// The poll with the kit running: while the game window is in the background only forced keys
// count, and the wheel turned meanwhile is dropped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/dx.h"
#include "sound_input/forced_input.h"
#include "sound_input/input.h"
#include "support/game_state_fixture.h"

namespace {

// The kit is started once for the whole suite with a hidden 64 by 64 window on the offscreen video
// driver, so that focus changes go to a real window.
class InputFocusTest : public GameStateTest {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DxInitOptions o;
    o.width = 64;
    o.height = 64;
    o.hidden = true;
    ASSERT_EQ(DxInit(o), 0);
    DxSetRunWhileInactive(1);  // the pump must not wait for the focus to come back
  }
  static void TearDownTestSuite() { DxShutdown(); }
  void TearDown() override {
    dxtest::ClearScriptedInput();
    GameStateTest::TearDown();
  }
  // Pushes a focus event for the main window and pumps it at once, then checks that the kit's
  // active flag agrees, so every later poll sees the new focus.
  static void Focus(bool active) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(active ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(DxGetMainWindow()));
    SDL_PushEvent(&e);
    DxPumpMessages();
    ASSERT_EQ(DxIsWindowActive() != 0, active);
  }
  static int PollWithWheel(int notches, const std::vector<int>& keys = {}) {
    dxtest::AddMouseWheel(notches);
    dxtest::PushKeyState(keys);
    dxtest::PushMouseState(0);
    PollInput();
    return InputState.Wheel;
  }
};

TEST_F(InputFocusTest, InTheBackgroundOnlyForcedKeysCountAndItsWheelIsDropped) {
  Focus(true);
  // The first two active polls drop their wheel, so two empty polls use them up and the third
  // reports its 2 notches.
  PollWithWheel(0);
  PollWithWheel(0);
  EXPECT_EQ(PollWithWheel(2), 2);

  Focus(false);
  // In the background Z and F10 reach only the raw keyboard array, and the pad reads centred, with
  // a trigger of -1.
  EXPECT_EQ(PollWithWheel(5, {DX_KEY_Z, DX_KEY_F10}), 0);
  EXPECT_EQ(InputState.Decide, 0);
  EXPECT_EQ(InputState.F10, 0);
  EXPECT_EQ(InputState.RawKeyboard[DX_KEY_Z], 1);
  EXPECT_EQ(InputState.LeftTrigger, -1);
  ForceInput(1 << 28, 100 + DX_KEY_RETURN, 0);
  PollWithWheel(0);
  EXPECT_EQ(InputState.Decide, 1);

  Focus(true);
  std::vector<int> seen;
  // Back in front, the two dropped polls come again: 3 and 2 notches read 0, and the 1 of the
  // third poll gets through.
  for (int notches : {3, 2, 1}) seen.push_back(PollWithWheel(notches));
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1}));
  PollWithWheel(0, {DX_KEY_Z});
  EXPECT_EQ(InputState.Decide, 1);
}

}  // namespace
