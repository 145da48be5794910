// The key readers, the key-input command's value and the simulated-input and switch commands,
// over scripted polls.
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/system_slots.h"
#include "platform/dx.h"
#include "sound_input/forced_input.h"
#include "sound_input/input.h"
#include "sound_input/key_config.h"
#include "sound_input/key_input.h"
#include "sound_input/key_readers.h"
#include "support/game_state_fixture.h"

namespace {

class KeyInputTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    dxtest::ClearScriptedInput();
  }
  void TearDown() override {
    dxtest::ClearScriptedInput();
    GameStateTest::TearDown();
  }
  // Pad buttons use the same bit layout as Button, where bit n+3 holds button n, so Button(3),
  // which is 64, presses Buttons[2]; buttons not set are written as released on each poll.
  static void Poll(const std::vector<int>& keys, uint32_t padButtons = 0) {
    DxPadState pad;
    for (int n = 1; n <= 20; ++n) pad.Buttons[n - 1] = (padButtons >> (n + 3)) & 1u ? 128 : 0;
    dxtest::SetScriptedPad(&pad);
    dxtest::PushKeyState(keys);
    PollInput();
  }
  static uint32_t Button(int n) { return 16u << (n - 1); }
  // The command's value in one frame.
  static int32_t Value(int32_t flags, bool waiting, KeyInputMemory& memory, int32_t keyCode = 0) {
    KeyInputRequest r;
    r.flags = flags;
    r.waiting = waiting;
    r.keyCode = keyCode;
    return ReadKeyInputValue(r, memory);
  }
};

TEST_F(KeyInputTest, TheKeyboardScanPassesOverTheFixedKeys) {
  struct Case {
    std::vector<int> held;
    int mode;
    int32_t answer;
  };
  const Case cases[] = {
      {{DX_KEY_RETURN}, 0, 0},        {{DX_KEY_RETURN}, 2, 0},         {{DX_KEY_SPACE, DX_KEY_LSHIFT}, 0, 0},
      {{DX_KEY_Z, DX_KEY_X}, 0, 144}, {{DX_KEY_X, DX_KEY_Z}, 1, 144},  {{DX_KEY_COLON}, 0, 246},
      {{DX_KEY_UP}, 0, 0},            {{DX_KEY_A}, 7, 0},
  };
  // Return, Space, Left Shift and the up arrow are fixed keys and answer 0; Z with X answers 144
  // whichever order the list holds them in, and mode 7 answers 0.
  for (const Case& c : cases) {
    InputState.Reset();
    Poll(c.held);
    int32_t last = 0;
    EXPECT_EQ(ReadKeyboardKeyCode(false, false, last, -1, c.mode), c.answer) << c.held[0] << " mode " << c.mode;
  }
  // Only A is still held from the last case, so asking for Return by its code answers 0; once
  // Return is held, the code 128 comes back as itself.
  int32_t last = 0;
  EXPECT_EQ(ReadKeyboardKeyCode(false, false, last, 100 + DX_KEY_RETURN, 0), 0);
  Poll({DX_KEY_RETURN});
  EXPECT_EQ(ReadKeyboardKeyCode(false, false, last, 128, 0), 128);
}

TEST_F(KeyInputTest, ARememberedKeyAndKeysHeldBeforeArePassedOver) {
  Poll({DX_KEY_A});
  Poll({DX_KEY_A, DX_KEY_S});
  int32_t last = 0;
  // Only S was pressed in this very poll: it answers and is remembered.
  EXPECT_EQ(ReadKeyboardKeyCode(true, false, last, -1, 0), 100 + DX_KEY_S);
  // The remembered value is the bare kit code, without the 100 that is added to the answer.
  EXPECT_EQ(last, DX_KEY_S);
  Poll({DX_KEY_A, DX_KEY_S});
  // With the second argument set, the remembered S and the A held before are both passed over, so
  // 0 comes back until D is newly pressed.
  EXPECT_EQ(ReadKeyboardKeyCode(false, true, last, -1, 0), 0);
  Poll({DX_KEY_A, DX_KEY_S, DX_KEY_D});
  EXPECT_EQ(ReadKeyboardKeyCode(false, true, last, -1, 0), 100 + DX_KEY_D);
}

TEST_F(KeyInputTest, HoldLengthsOfKeysAndButtons) {
  int32_t last = 0;
  Poll({});
  EXPECT_EQ(ReadKeyboardKeyCode(false, false, last, -1, 4), 0);
  // Mode 4 answers hold counts: Q and button 3 held for 30 polls give 30, whether the reader scans
  // or is asked for code 100+Q or 303.
  for (int i = 0; i < 30; ++i) Poll({DX_KEY_Q}, Button(3));
  EXPECT_EQ(ReadKeyboardKeyCode(false, false, last, -1, 4), 30);
  EXPECT_EQ(ReadKeyboardKeyCode(false, false, last, 100 + DX_KEY_Q, 4), 30);
  EXPECT_EQ(ReadPadButtonCode(false, false, last, -1, 4), 30);
  EXPECT_EQ(ReadPadButtonCode(false, false, last, 303, 4), 30);
}

TEST_F(KeyInputTest, PadButtonsByCodeAndByScan) {
  int32_t last = 0;
  Poll({});
  Poll({}, Button(20));
  // Mode 2 answers a button pressed in this poll and mode 3 one let go in this poll, so button 20
  // still held in a second poll answers 0.
  EXPECT_EQ(ReadPadButtonCode(false, false, last, 320, 2), 320);
  Poll({}, Button(20));
  EXPECT_EQ(ReadPadButtonCode(false, false, last, 320, 2), 0);
  Poll({});
  EXPECT_EQ(ReadPadButtonCode(false, false, last, 320, 3), 320);

  Poll({}, Button(1) | Button(2));
  // Here last is a pad bit mask: button 1 is remembered and passed over, so the scan answers
  // button 2 as 302.
  last = static_cast<int32_t>(Button(1));
  EXPECT_EQ(ReadPadButtonCode(false, true, last, -1, 0), 302);
  Poll({}, Button(1));
  last = static_cast<int32_t>(Button(1));
  EXPECT_EQ(ReadPadButtonCode(false, true, last, -1, 0), 0);
  // After the scan, last holds the poll's whole PadBits mask.
  EXPECT_EQ(last, static_cast<int32_t>(InputState.PadBits));
}

// Basic-key flags: kind | accepted keys | wait | timing << 16.
constexpr int32_t kDecide = 0x10, kCancel = 0x20, kWait = 0x80;

TEST_F(KeyInputTest, AWaitForDecideHeldAtItsStartEndsAtANewPressOrARepeat) {
  for (uint8_t repeats : {0, 1}) {
    InputState.Reset();
    InputState.DecideKeyRepeats = repeats;
    KeyInputMemory memory;
    int endedAt = 0;
    Poll({DX_KEY_Z});
    // Z is already held when the wait starts; without key repeats the wait never ends within 30
    // polls, and with them it ends at poll 16, the first repeat pulse at frame step 1.
    for (int poll = 2; poll <= 30 && endedAt == 0; ++poll) {
      Poll({DX_KEY_Z});
      KeyInputRequest r;
      r.flags = kDecide | kWait;
      r.waiting = true;
      if (UpdateInputWait(r, memory).waitEnds) endedAt = poll;
    }
    EXPECT_EQ(endedAt, repeats ? 16 : 0) << "repeat " << int{repeats};
  }
}

TEST_F(KeyInputTest, ImmediateAndWaitingFormsWithNothingHeld) {
  Poll({});
  KeyInputMemory memory;
  KeyInputRequest r;
  r.flags = kDecide | kCancel | 1;
  KeyInputOutcome now = UpdateInputWait(r, memory);
  EXPECT_TRUE(now.store);
  EXPECT_EQ(now.value, 0);
  r.waiting = true;
  r.flags |= kWait;
  // The waiting form neither stores nor ends while nothing is held, whereas the immediate form
  // stores 0.
  KeyInputOutcome waiting = UpdateInputWait(r, memory);
  EXPECT_FALSE(waiting.store);
  EXPECT_FALSE(waiting.waitEnds);
  // While a text field is typed into, 0 is stored and the wait goes on.
  Poll({DX_KEY_Z});
  r.blocked = true;
  KeyInputOutcome blocked = UpdateInputWait(r, memory);
  EXPECT_TRUE(blocked.store);
  EXPECT_EQ(blocked.value, 0);
  EXPECT_FALSE(blocked.waitEnds);
}

TEST_F(KeyInputTest, BasicKeysAndDirectionsByTiming) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> polls;
    int32_t flags;
    int32_t value;
  };
  // Answers are decide 10, cancel 11, and directions as on the numeric pad (4 left, 7 up-left, 8
  // up, 6 right); timing 2 takes only a fresh press and timing 3 a release.
  const Case cases[] = {
      {"held decide", {{DX_KEY_Z}}, kDecide | 1, 10},
      {"cancel before directions", {{DX_KEY_X, DX_KEY_UP}}, kCancel | 1, 11},
      {"four directions", {{DX_KEY_LEFT}}, kDecide | 1, 4},
      {"eight directions", {{DX_KEY_LEFT, DX_KEY_UP}}, 2, 7},
      {"up kind", {{DX_KEY_UP}}, 3, 8},
      {"down kind, up held", {{DX_KEY_UP}}, 4, 0},
      {"pressed, held before", {{DX_KEY_Z}, {DX_KEY_Z}}, kDecide | 2 << 16, 0},
      {"released", {{DX_KEY_Z}, {}}, kDecide | 3 << 16, 10},
      {"direction released", {{DX_KEY_RIGHT}, {}}, 1 | 3 << 16, 6},
      {"timing 4: the larger hold",
       {{DX_KEY_Z}, {DX_KEY_Z}, {DX_KEY_Z, DX_KEY_UP}},
       kDecide | 1 | 4 << 16,
       3},
      {"timing 4: directions longer",
       {{DX_KEY_UP}, {DX_KEY_UP}, {DX_KEY_Z, DX_KEY_UP}},
       kDecide | 1 | 4 << 16,
       3},
  };
  // Timing 4 answers the longest hold among the accepted inputs: Z or up held for three polls
  // gives 3 in either order.
  for (const Case& c : cases) {
    InputState.Reset();
    for (const auto& keys : c.polls) Poll(keys);
    KeyInputMemory memory;
    EXPECT_EQ(Value(c.flags, false, memory), c.value) << c.name;
  }
}

TEST_F(KeyInputTest, OneGivenKeyIsTheOnlyOneTested) {
  KeyInputMemory memory;
  Poll({DX_KEY_A, DX_KEY_B});
  // Bit 0x1000 tests only the given code, so B held answers 100+B and C not held answers 0;
  // without that bit the scan answers A.
  EXPECT_EQ(Value(1 << 8 | 0x1000, false, memory, 100 + DX_KEY_B), 100 + DX_KEY_B);
  EXPECT_EQ(Value(1 << 8 | 0x1000, false, memory, 100 + DX_KEY_C), 0);
  EXPECT_EQ(Value(1 << 8, false, memory, 0), 100 + DX_KEY_A);
}

TEST_F(KeyInputTest, StickAngleTiltAndHatBoundaries) {
  Poll({});
  // The first poll sets a dead zone, which is cleared here so that the stick values are read as
  // given.
  DxSetPadDeadZone(0);
  struct Stick {
    int x, y;
    int32_t angle, tilt;
  };
  // Group 4 kind 3 answers the stick angle and kind 4 its tilt: right is 0, down 900 and up 2700,
  // a full tilt reads 1000, and a centred stick reads 0 for both.
  for (const Stick& s : {Stick{1000, 0, 0, 1000}, Stick{0, -1000, 2700, 1000}, Stick{0, 1000, 900, 1000},
                         Stick{0, 0, 0, 0}}) {
    DxPadState pad;
    pad.X = s.x;
    pad.Y = s.y;
    dxtest::SetScriptedPad(&pad);
    PollInput();
    KeyInputMemory memory;
    EXPECT_EQ(Value(4 << 8 | 3, false, memory), s.angle) << s.x << "," << s.y;
    EXPECT_EQ(Value(4 << 8 | 4, false, memory), s.tilt) << s.x << "," << s.y;
  }
  struct Hat {
    int h, kind;
    int32_t value;
  };
  // Group 5 reads the hat: a diagonal answers the part a one-direction kind asks for, so 4500
  // gives 8 for kind 3 and 6 for kind 6, and a centred hat of -1 gives 0.
  const Hat hats[] = {{4500, 2, 9}, {4500, 3, 8}, {4500, 6, 6}, {13500, 6, 6}, {13500, 4, 2},
                      {22500, 2, 1}, {-1, 3, 0},  {0, 1, 8},    {27000, 8, 4}};
  for (const Hat& h : hats) {
    DxPadState pad;
    pad.POV[0] = h.h;
    dxtest::SetScriptedPad(&pad);
    PollInput();
    KeyInputMemory memory;
    EXPECT_EQ(Value(5 << 8 | h.kind, false, memory), h.value) << h.h << " kind " << h.kind;
  }
  DxSetPadDeadZone(0);
}

TEST_F(KeyInputTest, ATouchThatIsNotThereReadsMinusOne) {
  dxtest::SetScriptedTouches({{40, 50, -9}});
  Poll({});
  struct Case {
    int32_t number, kind, value;
  };
  // Touch 0 gives x 40 and y 50, and kind 3 gives 9 from its -9; touch number 1, which is not
  // scripted, and touch number -1 both answer -1.
  for (const Case& c : {Case{0, 1, 40}, Case{0, 2, 50}, Case{0, 3, 9}, Case{1, 1, -1}, Case{-1, 1, -1}}) {
    KeyInputRequest r;
    r.flags = 6 << 8 | c.kind;
    r.touchNumber = c.number;
    KeyInputMemory memory;
    EXPECT_EQ(ReadKeyInputValue(r, memory), c.value) << c.number << " kind " << c.kind;
  }
  // Waiting, -1 is an answer: the wait ends at once.
  KeyInputRequest r;
  r.flags = 6 << 8 | 1 | kWait;
  r.touchNumber = 3;
  r.waiting = true;
  KeyInputMemory memory;
  EXPECT_TRUE(UpdateInputWait(r, memory).waitEnds);
}

TEST_F(KeyInputTest, SimulatedPressesLastOnePoll) {
  ForceInput(0x81, 0, 0);
  Poll({});
  EXPECT_EQ(InputState.Decide, 1);
  EXPECT_EQ(InputState.Up, 1);
  Poll({});
  EXPECT_EQ(InputState.Decide, 0);
  EXPECT_EQ(InputState.Up, 0);
  struct Key {
    int32_t given, kitCode;
  };
  // The given code less 100 is held to the range 0 through 255, so 50 gives 0 and 400 gives 255;
  // ForcedKeys is set at once, before any poll.
  for (const Key& k : {Key{50, 0}, Key{400, 255}, Key{100 + DX_KEY_UP, DX_KEY_UP}}) {
    ForceInput(1 << 28, k.given, 0);
    EXPECT_EQ(InputState.ForcedKeys[k.kitCode], 1) << k.given;
    Poll({});
  }
}

TEST_F(KeyInputTest, SwitchesForAllInputAndForThePlayerOnly) {
  // Bit 8 on decide: still read by the game, not by the player's own checks.
  SwitchInput(0x101, -2, 0);
  EXPECT_EQ(InputState.DecideEnabled, 1);
  EXPECT_EQ(InputState.PlayerDecideEnabled, 0);
  Poll({DX_KEY_Z});
  EXPECT_EQ(InputState.Decide, 1);
  // Bit 9 on cancel: off entirely.
  SwitchInput(0x202, -2, 0);
  Poll({DX_KEY_X});
  EXPECT_EQ(InputState.Cancel, 0);
  SwitchInput(0x002, -2, 0);
  EXPECT_EQ(InputState.CancelEnabled, 1);
  // Every keyboard key off and on again; target 3 takes the mouse and the pad along.
  SwitchInput(1 << 28 | 0x100, -1, 0);
  Poll({DX_KEY_A});
  EXPECT_EQ(InputState.Keyboard[DX_KEY_A], 0);
  SwitchInput(1 << 28, -1, 0);
  EXPECT_EQ(InputState.KeyEnabled[DX_KEY_A], 1);
  SwitchInput(1 << 28 | 0x100 | 3, -2, 0);
  EXPECT_EQ(InputState.KeyEnabled[DX_KEY_B], 0);
  EXPECT_EQ(InputState.MouseEnabled, 0);
  EXPECT_EQ(InputState.PadEnabled, 0);
  SwitchInput(1 << 28 | 0, 5, 99);  // one key, held to the first code
  EXPECT_EQ(InputState.KeyEnabled[0], 1);
}

TEST_F(KeyInputTest, KeyConfigurationSwapsAndRefusesOutOfRange) {
  // Setting a slot to the code another slot holds swaps the two: with slots 144, 145, 146, setting
  // slot 0 to 145 leaves 144 in slot 1.
  SetKeyConfig(144, 0, true, nullptr);
  SetKeyConfig(145, 1, true, nullptr);
  SetKeyConfig(144, 0, true, nullptr);
  LiveSystemSlots.keyboardKeys = {144, 145, 146};
  SetKeyConfig(145, 0, true, nullptr);
  EXPECT_EQ(GetKeyConfig(0, true, nullptr), 145);
  EXPECT_EQ(GetKeyConfig(1, true, nullptr), 144);
  // Keyboard codes 99 and 356 and pad codes 300 and 321 are refused and leave slot 2 as it was;
  // pad code 320 is accepted.
  for (int32_t bad : {99, 356}) SetKeyConfig(bad, 2, true, nullptr);
  for (int32_t bad : {300, 321}) SetKeyConfig(bad, 2, false, nullptr);
  EXPECT_EQ(GetKeyConfig(2, true, nullptr), 146);
  EXPECT_EQ(GetKeyConfig(2, false, nullptr), 303);
  SetKeyConfig(320, 2, false, nullptr);
  EXPECT_EQ(GetKeyConfig(2, false, nullptr), 320);
  EXPECT_EQ(KeyName(2), "1");
  EXPECT_EQ(KeyName(11), "0");
  EXPECT_EQ(KeyName(0), "???");
  EXPECT_EQ(KeyName(212), "???");
}

}  // namespace
