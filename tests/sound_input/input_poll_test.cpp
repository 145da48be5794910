// The input poll over scripted keys, mouse and pad (the kit not started: the window counts
// as active).
#include <gtest/gtest.h>

#include <vector>

#include "foundation/modal_input.h"
#include "gamedata/frame_state.h"
#include "gamedata/replay.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "platform/dx.h"
#include "sound_input/forced_input.h"
#include "sound_input/input.h"
#include "support/game_state_fixture.h"

namespace {

class InputPollTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    dxtest::ClearScriptedInput();
  }
  void TearDown() override {
    dxtest::ClearScriptedInput();
    DxSetPadDeadZone(0);
    GameStateTest::TearDown();
  }
  static void Poll(const std::vector<int>& keys, int mouseButtons = 0) {
    dxtest::PushKeyState(keys);
    dxtest::PushMouseState(mouseButtons);
    PollInput();
  }
  static void PadPoll(int x, int y, int hat = -1) {
    DxPadState pad;
    pad.X = x;
    pad.Y = y;
    pad.POV[0] = hat;
    dxtest::SetScriptedPad(&pad);
    Poll({});
  }
};

TEST_F(InputPollTest, TheLastPressedDirectionWins) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> polls;
    int dir8, dir4;
  };
  const Case cases[] = {
      {"up, then down as well", {{DX_KEY_UP}, {DX_KEY_UP, DX_KEY_DOWN}}, 2, 2},
      {"down let go again", {{DX_KEY_UP}, {DX_KEY_UP, DX_KEY_DOWN}, {DX_KEY_UP}}, 8, 8},
      {"up and down together", {{DX_KEY_UP, DX_KEY_DOWN}}, 2, 2},
      {"up, then right as well", {{DX_KEY_UP}, {DX_KEY_UP, DX_KEY_RIGHT}}, 9, 6},
      {"right let go again", {{DX_KEY_UP}, {DX_KEY_UP, DX_KEY_RIGHT}, {DX_KEY_UP}}, 8, 8},
      {"left and right together", {{DX_KEY_LEFT, DX_KEY_RIGHT}}, 6, 6},
      {"numeric pad", {{DX_KEY_NUMPAD4}}, 4, 4},
      {"nothing", {{}}, 0, 0},
  };
  for (const Case& c : cases) {
    InputState.Reset();
    for (const auto& keys : c.polls) Poll(keys);
    EXPECT_EQ(InputState.Dir8, c.dir8) << c.name;
    EXPECT_EQ(InputState.Dir4, c.dir4) << c.name;
  }
}

TEST_F(InputPollTest, HeldKeysPulseAtTheRepeatDelayThenEachInterval) {
  struct Case {
    int frameStep;
    std::vector<int> pulses;
  };
  for (const Case& c : {Case{1, {16, 21, 26}}, Case{2, {8, 10, 12, 14, 16, 18, 20, 22, 24, 26}}}) {
    InputState.Reset();
    FrameStep = c.frameStep;
    std::vector<int> decidePulses, dirPulses;
    for (int poll = 1; poll <= 26; ++poll) {
      Poll({DX_KEY_Z, DX_KEY_DOWN});
      if (InputState.DecideRepeat) decidePulses.push_back(poll);
      if (poll > 1 && InputState.Dir4Repeat == 2) dirPulses.push_back(poll);
    }
    EXPECT_EQ(decidePulses, c.pulses) << "frame step " << c.frameStep;
    // The direction counts from 0 in the poll it changed, one behind the key's hold count.
    ASSERT_FALSE(dirPulses.empty());
    EXPECT_EQ(dirPulses.front(), c.pulses.front() + 1) << "frame step " << c.frameStep;
  }
  FrameStep = 1;
}

TEST_F(InputPollTest, TheStickMovesPastFiftyAndItsAngleSharesTheDiagonals) {
  Poll({});  // the first poll sets the pad's dead zone; these cases look below it
  DxSetPadDeadZone(0);
  struct Case {
    int x, y;
    uint8_t up, down, left, right;
  };
  const Case cases[] = {
      {0, -49, 0, 0, 0, 0},  {0, -50, 1, 0, 0, 0},  {-500, -500, 1, 0, 1, 0},  // angle 2250
      {1000, 0, 0, 0, 0, 1}, {0, 1000, 0, 1, 0, 0}, {-1000, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    PadPoll(c.x, c.y);
    EXPECT_EQ(InputState.Up, c.up) << c.x << "," << c.y;
    EXPECT_EQ(InputState.Down, c.down) << c.x << "," << c.y;
    EXPECT_EQ(InputState.Left, c.left) << c.x << "," << c.y;
    EXPECT_EQ(InputState.Right, c.right) << c.x << "," << c.y;
  }
}

TEST_F(InputPollTest, TheDeadZoneOfTheFirstPollCentresSmallTilts) {
  PadPoll(0, -140);
  EXPECT_EQ(InputState.StickY, 0);
  EXPECT_EQ(InputState.Up, 0);
  PadPoll(0, -160);
  EXPECT_EQ(InputState.StickY, -160);
  EXPECT_EQ(InputState.Up, 1);
}

TEST_F(InputPollTest, ADiagonalHatCountsAsTheDirectionNotHeldBefore) {
  struct Case {
    int before, diagonal, resolved;
  };
  for (const Case& c : {Case{0, 4500, 9000}, Case{9000, 4500, 0}, Case{9000, 13500, 18000},
                        Case{18000, 13500, 9000}, Case{0, 31500, 27000}, Case{27000, 31500, 0}}) {
    InputState.Reset();
    PadPoll(0, 0, c.before);
    PadPoll(0, 0, c.diagonal);
    EXPECT_EQ(InputState.HatRaw, c.diagonal);
    EXPECT_EQ(InputState.HatResolved, c.resolved) << c.before << " then " << c.diagonal;
  }
  // A hat off centre when the pad is looked for again is not believed until it centres.
  DxPadState pad;
  pad.POV[0] = 9000;
  dxtest::SetScriptedPad(&pad);
  InputState.RedetectPad();
  EXPECT_EQ(InputState.HatTrusted, 0);
  PadPoll(0, 0, 9000);
  EXPECT_EQ(InputState.Right, 0);
  PadPoll(0, 0, -1);
  PadPoll(0, 0, 9000);
  EXPECT_EQ(InputState.Right, 1);
}

TEST_F(InputPollTest, ScriptedPadGivesBitsSticksHatAndTriggers) {
  DxPadState pad;
  pad.X = 1000;
  pad.Ry = -600;
  pad.POV[0] = 18000;
  pad.Buttons[0] = 128;   // button 1
  pad.Buttons[19] = 128;  // button 20
  DxPadXInputState x;
  x.LeftTrigger = 255;
  x.RightTrigger = 9;
  dxtest::SetScriptedPad(&pad, &x, 1);
  Poll({});
  const InputStateRecord& s = InputState;
  EXPECT_EQ(s.PadBits, (1u << 0) | (1u << 2) | (1u << 4) | (1u << 23) | (1u << 14));
  EXPECT_EQ(s.StickX, 1000);
  EXPECT_EQ(s.RightStickY, -600);
  EXPECT_EQ(s.HatRaw, 18000);
  EXPECT_EQ(s.LeftTrigger, 1000);
  EXPECT_EQ(s.RightTrigger, 9 * 1000 / 255);
  EXPECT_EQ(s.Decide, 1);   // button 1 is decide by default
  EXPECT_EQ(s.Trigger, 1);  // the left trigger
  EXPECT_EQ(s.Right, 1);
  EXPECT_EQ(s.Down, 1);     // the hat
  // A pad without the controller interface: triggers by its kind (here from its buttons).
  pad.Buttons[6] = 128;
  dxtest::SetScriptedPad(&pad, nullptr, 7);
  Poll({});
  EXPECT_EQ(s.LeftTrigger, 1000);
  EXPECT_EQ(s.RightTrigger, 0);
  // Pads switched off read centred.
  InputState.PadEnabled = 0;
  Poll({});
  EXPECT_EQ(InputState.PadBits, 0u);
  EXPECT_EQ(InputState.HatRaw, -1);
  EXPECT_EQ(InputState.LeftTrigger, -1);
}

TEST_F(InputPollTest, ADragLeavingTheScreenGoesOnButAPressOutsideDoesNot) {
  struct Step {
    int x, y, buttons;
    uint8_t held;
  };
  const Step steps[] = {{100, 100, 1, 1}, {-20, 700, 1, 1}, {-20, 700, 0, 0}, {-20, 700, 1, 0}, {50, 50, 1, 1}};
  for (const Step& st : steps) {
    dxtest::SetScriptedMousePosition(true, st.x, st.y);
    Poll({}, st.buttons);
    EXPECT_EQ(InputState.MouseLeft, st.held) << st.x << "," << st.y << " buttons " << st.buttons;
  }
}

TEST_F(InputPollTest, TheMousePositionStaysInGamePixelsAcrossPolls) {
  ScreenWidth = 1280;
  ScreenHeight = 960;
  ScreenScale = 2;
  dxtest::SetScriptedMousePosition(true, 1000, 2000);
  Poll({});
  EXPECT_EQ(InputState.MouseX, 500);
  EXPECT_EQ(InputState.MouseY, 480);
  EXPECT_EQ(InputState.RawMouseX, 1000);
  // Polls without a fresh reading keep the position (the mouse switched off).
  InputState.MouseEnabled = 0;
  for (int i = 0; i < 3; ++i) Poll({});
  EXPECT_EQ(InputState.MouseX, 500);
  EXPECT_EQ(InputState.MouseY, 480);
  // A forced position is in game pixels.
  ForceInput(2 << 28 | 8, 30, 40);
  Poll({});
  EXPECT_EQ(InputState.MouseX, 30);
  EXPECT_EQ(InputState.MouseY, 40);
  EXPECT_EQ(InputState.MouseDeltaX, 30 - 500);
}

TEST_F(InputPollTest, TheWheelOfTheFirstTwoActivePollsIsDropped) {
  // After a reset the window counts as just come back from the background.
  std::vector<int> seen;
  for (int notches : {3, 2, 1, 4}) {
    dxtest::AddMouseWheel(notches);
    Poll({});
    seen.push_back(InputState.Wheel);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 4}));
  ForceInput(2 << 28 | 16, -7, 0);
  Poll({});
  EXPECT_EQ(InputState.Wheel, -7);
}

TEST_F(InputPollTest, AForcedArrowKeyMovesEvenWithTheDirectionSwitchedOff) {
  InputState.UpEnabled = 0;
  Poll({DX_KEY_UP});
  EXPECT_EQ(InputState.Up, 0);
  ForceInput(1 << 28, 100 + DX_KEY_UP, 0);
  Poll({});
  EXPECT_EQ(InputState.Up, 1);
  EXPECT_EQ(InputState.Keyboard[DX_KEY_UP], 1);
  Poll({});
  EXPECT_EQ(InputState.Up, 0);
}

TEST_F(InputPollTest, EqualPollsAreRecordedInRunsOfAtMost240) {
  const size_t before = LiveReplay.List().size();
  for (int i = 0; i < 600; ++i) Poll({});
  const std::vector<ReplayEntry> entries = LiveReplay.List();
  ASSERT_EQ(entries.size(), before + 2);
  EXPECT_EQ(entries[before].kind, 240);
  EXPECT_EQ(entries[before + 1].kind, 240);
  EXPECT_EQ(LiveReplay.runLength, 120);
}

// While a replay plays, the game's poll takes the replay's frame and keeps the player's own
// action keys apart; a modal screen (an error box) answers the player's keys alone and plays
// no frame, so that a box shown during playback neither eats the replay nor waits for a key
// the replay holds.
TEST_F(InputPollTest, DuringPlaybackTheGameTakesTheReplayAndAModalScreenThePlayersKeys) {
  LiveReplay.entries.clear();
  LiveReplay.Append(kReplaySeedMarker, 1);
  LiveReplay.Append(3, kReplayRight | kReplayDecide);
  ReplayPlaying = true;
  // A poll during playback reads no mouse: only the keys are queued.
  const auto play = [](const std::vector<int>& keys) {
    dxtest::PushKeyState(keys);
    PollInput();
  };
  play({DX_KEY_LEFT, DX_KEY_X});
  EXPECT_EQ(InputState.Right, 1);
  EXPECT_EQ(InputState.Left, 0) << "the player's own arrow key";
  EXPECT_EQ(InputState.Decide, 1);
  EXPECT_EQ(InputState.Cancel, 0);
  EXPECT_EQ(InputState.DecideRaw, 0);
  EXPECT_EQ(InputState.CancelRaw, 1) << "the player's own cancel key, which stops a playback";
  ASSERT_EQ(LiveReplay.playedFrames, 1);

  struct Step {
    const char* what;
    std::vector<int> keys;
    int mouse;
    bool decidePressed, decideHeld, cancelPressed, mouseLeftPressed, reset;
  } steps[] = {
      {"nothing held: the replayed decide is no key of the player's", {}, 0, false, false, false, false, false},
      {"the player presses decide", {DX_KEY_RETURN}, 0, true, true, false, false, false},
      {"and holds it", {DX_KEY_RETURN}, 0, false, true, false, false, false},
      {"cancel pressed", {DX_KEY_ESCAPE}, 0, false, false, true, false, false},
      {"a click", {}, 1, false, false, false, true, false},
      {"the reset key", {DX_KEY_F12}, 0, false, false, false, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    dxtest::PushKeyState(step.keys);
    dxtest::PushMouseState(step.mouse);
    const ModalKeys k = PollModalScreenKeys({});
    EXPECT_EQ(k.decidePressed, step.decidePressed);
    EXPECT_EQ(k.decideHeld, step.decideHeld);
    EXPECT_EQ(k.cancelPressed, step.cancelPressed);
    EXPECT_EQ(k.mouseLeftPressed, step.mouseLeftPressed);
    EXPECT_EQ(k.resetHeld, step.reset);
    EXPECT_EQ(LiveReplay.playedFrames, 1) << "no frame of the replay is played";
    EXPECT_EQ(LiveReplay.List()[1].kind, 2);
    EXPECT_EQ(InputState.Right, 1) << "the game's flags stay the replayed ones";
  }

  // The replay's last two frames, then its end: the input poll stops, and a box still reads
  // the player's keys.
  play({});
  play({});
  EXPECT_FALSE(ReplayEnded);
  play({});
  EXPECT_TRUE(ReplayEnded);
  EXPECT_EQ(InputState.Right, 0);
  dxtest::PushKeyState({DX_KEY_Z});
  EXPECT_TRUE(PollModalScreenKeys({}).decidePressed);
}

TEST_F(InputPollTest, FunctionKeyEdgesLastOnePoll) {
  std::vector<int> released, pressed;
  for (const std::vector<int>& keys : {std::vector<int>{DX_KEY_F10}, {DX_KEY_F10}, {}, {}}) {
    Poll(keys);
    released.push_back(InputState.F10Released);
    pressed.push_back(InputState.F10Pressed);
  }
  EXPECT_EQ(released, (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(pressed, (std::vector<int>{1, 0, 0, 0}));
}

TEST_F(InputPollTest, TheKeyConfigurationAndFixedKeysMakeTheActionKeys) {
  struct Case {
    std::vector<int> keys;
    uint8_t decide, cancel, sub;
  };
  const Case cases[] = {
      {{DX_KEY_Z}, 1, 0, 0},       {{DX_KEY_RETURN}, 1, 0, 0}, {{DX_KEY_NUMPADENTER}, 1, 0, 0},
      {{DX_KEY_X}, 0, 1, 0},       {{DX_KEY_ESCAPE}, 0, 1, 0}, {{DX_KEY_INSERT}, 0, 1, 0},
      {{DX_KEY_C}, 0, 0, 1},       {{DX_KEY_RSHIFT}, 0, 0, 1}, {{DX_KEY_A}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    InputState.Reset();
    Poll(c.keys);
    EXPECT_EQ(InputState.Decide, c.decide) << c.keys[0];
    EXPECT_EQ(InputState.Cancel, c.cancel) << c.keys[0];
    EXPECT_EQ(InputState.Sub, c.sub) << c.keys[0];
  }
  // A configured key out of range (a damaged save) names no key at all.
  LiveSystemSlots.keyboardKeys[0] = 99;
  LiveSystemSlots.padBits[0] = 3;
  DxPadState pad;
  pad.Buttons[0] = pad.Buttons[1] = 128;
  dxtest::SetScriptedPad(&pad);
  Poll({});
  EXPECT_EQ(InputState.Decide, 0);
  LiveSystemSlots.keyboardKeys[0] = 400;
  Poll({DX_KEY_ESCAPE});
  EXPECT_EQ(InputState.Decide, 0);
}

}  // namespace
