// The keyboard in kit key codes, the focus watch and the game pads, through the real layer.
#include <SDL.h>

#include <set>

#include "kit_fixture.h"

namespace {

// Each row is checked in both directions, so the two lookups must be inverses on these keys.
TEST(DxKeys, TheScancodeTableMapsKeysOntoTheKitsCodes) {
  const struct {
    SDL_Scancode scancode;
    int kitCode;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_1, 2},         {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_LSHIFT, 42},  {SDL_SCANCODE_Z, 44},        {SDL_SCANCODE_X, 45},
      {SDL_SCANCODE_C, 46},       {SDL_SCANCODE_RSHIFT, 54},   {SDL_SCANCODE_LALT, 56},
      {SDL_SCANCODE_SPACE, 57},   {SDL_SCANCODE_F2, 60},       {SDL_SCANCODE_F10, 68},
      {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_8, 72},  {SDL_SCANCODE_KP_4, 75},
      {SDL_SCANCODE_KP_6, 77},    {SDL_SCANCODE_KP_2, 80},     {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_F11, 87},     {SDL_SCANCODE_F12, 88},      {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},  {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
      {SDL_SCANCODE_PAUSE, 197},  {SDL_SCANCODE_UP, 200},      {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205},  {SDL_SCANCODE_DOWN, 208},    {SDL_SCANCODE_INSERT, 210},
      {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_LGUI, 219},    {SDL_SCANCODE_RGUI, 220},
      {SDL_SCANCODE_LANG5, 148},  {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_INTERNATIONAL3, 125},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DxKitKeyOfScancode(c.scancode), c.kitCode) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(DxScancodeOfKitKey(c.kitCode), c.scancode) << c.kitCode;
  }
  // Scancodes with no kit key, and kit codes with no scancode such as 0 and 255, answer -1.
  EXPECT_EQ(DxKitKeyOfScancode(SDL_SCANCODE_UNKNOWN), -1);
  EXPECT_EQ(DxKitKeyOfScancode(SDL_SCANCODE_AUDIOPLAY), -1);
  EXPECT_EQ(DxScancodeOfKitKey(0), -1);
  EXPECT_EQ(DxScancodeOfKitKey(255), -1);
}

TEST(DxScriptedInput, AScriptedPadPassesTheDeadZoneAndGivesItsBits) {
  DxPadState pad;
  pad.X = 100;
  pad.Y = -800;
  pad.POV[0] = 9000;
  pad.Buttons[2] = 128;
  DxPadXInputState x;
  x.RightTrigger = 200;
  // The last argument is the pad kind, which DxGetPadKind reads back as 2.
  dxtest::SetScriptedPad(&pad, &x, 2);
  // Axes read on a scale of plus or minus 1000; X at 100 falls inside a 0.15 dead zone and reads
  // 0, while Y at -800 passes unchanged.
  DxSetPadDeadZone(0.15);
  DxPadState read;
  ASSERT_EQ(DxGetPadState(0, &read), 0);
  EXPECT_EQ(read.X, 0);
  EXPECT_EQ(read.Y, -800);
  // POV 9000 (right) gives bit 2, Y at -800 (up) gives bit 3 and Buttons[2] gives bit 6.
  EXPECT_EQ(DxGetPadInputBits(0), (1u << 3) | (1u << 2) | (1u << 6));
  DxPadXInputState readX;
  EXPECT_EQ(DxGetPadXInputState(0, &readX), 0);
  EXPECT_EQ(readX.RightTrigger, 200);
  EXPECT_EQ(DxGetPadKind(0), 2);
  EXPECT_GE(DxGetPadCount(), 1);
  dxtest::SetScriptedPad(nullptr);
  DxSetPadDeadZone(0);
  // With the script gone, a read succeeds only if a real pad is attached.
  EXPECT_EQ(DxGetPadState(0, &read) == 0, DxGetPadCount() > 0);
}

TEST(DxScriptedInput, ScriptedMouseWheelAndTouches) {
  dxtest::SetScriptedMousePosition(true, 12, 34);
  int mx = 0, my = 0;
  DxGetMousePosition(&mx, &my);
  EXPECT_EQ(mx, 12);
  EXPECT_EQ(my, 34);
  // The first call drains any wheel movement left from earlier tests.
  DxGetMouseWheel();
  dxtest::AddMouseWheel(2);
  dxtest::AddMouseWheel(-5);
  // Movements add up (2 - 5 = -3) and reading resets the sum to 0.
  EXPECT_EQ(DxGetMouseWheel(), -3);
  EXPECT_EQ(DxGetMouseWheel(), 0);
  dxtest::SetScriptedTouches({{1, 2, 7}, {3, 4, 8}});
  EXPECT_EQ(DxGetTouchCount(), 2);
  int x = 0, y = 0, id = 0;
  EXPECT_EQ(DxGetTouchPoint(1, &x, &y, &id), 0);
  // Touch 1 is the second entry {3, 4, 8}, so the sum is 300 + 40 + 8 = 348.
  EXPECT_EQ(x * 100 + y * 10 + id, 348);
  EXPECT_EQ(DxGetTouchPoint(2, &x, &y, &id), -1);
  EXPECT_EQ(DxGetTouchPoint(-1, &x, &y, &id), -1);
  dxtest::ClearScriptedInput();
  EXPECT_EQ(DxGetTouchCount(), 0);
}

TEST(DxKeys, NoTwoScancodesShareAKitCode) {
  std::set<int> seen;
  // Every scancode: each mapped code must lie in 1..DX_KEY_COUNT-1, appear once and map back to
  // its scancode.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const int code = DxKitKeyOfScancode(sc);
    if (code == -1) continue;
    EXPECT_GT(code, 0);
    EXPECT_LT(code, DX_KEY_COUNT);
    EXPECT_TRUE(seen.insert(code).second) << "kit code " << code << " twice";
    EXPECT_EQ(DxScancodeOfKitKey(code), sc);
  }
}

class DxPadTest : public KitTest {
 protected:
  void TearDown() override {
    // Walks downward so that detaching one pad leaves the indices still to be visited unchanged;
    // the pump then lets the kit see the removals before the next test.
    for (int index = SDL_NumJoysticks() - 1; index >= 0; --index) {
      if (SDL_JoystickIsVirtual(index)) SDL_JoystickDetachVirtual(index);
    }
    DxPumpMessages();
  }
  // A virtual pad of two axes, eight buttons and one hat; answers its device index.
  static int AttachPad() {
    // Answers the new device index, or -1 on failure, which callers assert against.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 1);
    // Pumping lets the kit notice and open the new pad, which the count of 1 below relies on.
    DxPumpMessages();
    return index;
  }
  static SDL_Joystick* Device(int index) {
    // Maps the device index to the joystick opened under its instance ID; null if nothing has
    // opened it.
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  }
};

TEST_F(DxPadTest, NoPadReadsCentredAndAnswersMinusOne) {
  // Needs no real pad attached to the machine.
  ASSERT_EQ(DxGetPadCount(), 0);
  DxPadState s;
  // Pre-set so the check proves a failed read still resets the state to centred, with POV -1.
  s.X = 5;
  EXPECT_EQ(DxGetPadState(0, &s), -1);
  EXPECT_EQ(s.X, 0);
  EXPECT_EQ(s.POV[0], -1);
  DxPadXInputState x;
  EXPECT_EQ(DxGetPadXInputState(0, &x), -1);
  EXPECT_EQ(DxGetPadInputBits(0), 0u);
  EXPECT_EQ(DxGetPadKind(0), -1);
  EXPECT_EQ(DxGetPadNames(-1), "");
}

TEST_F(DxPadTest, APressedButtonAndAMovedHatAreReadBack) {
  const int index = AttachPad();
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_EQ(DxGetPadCount(), 1);  // plugged in while the kit runs
  SDL_Joystick* j = Device(index);
  ASSERT_NE(j, nullptr) << "the layer opens the pad";

  DxPadState s;
  ASSERT_EQ(DxGetPadState(0, &s), 0);
  EXPECT_EQ(s.POV[0], -1);
  EXPECT_EQ(s.Buttons[2], 0);

  SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHTDOWN);
  // Full left, -32768, reads as -1000 on the kit's scale.
  SDL_JoystickSetVirtualAxis(j, 0, -32768);
  DxPumpMessages();
  ASSERT_EQ(DxGetPadState(0, &s), 0);
  EXPECT_EQ(s.Buttons[2], 128);
  EXPECT_EQ(s.Buttons[1], 0);
  // Hundredths of a degree: down-right is 135 degrees.
  EXPECT_EQ(s.POV[0], 13500);
  EXPECT_EQ(s.X, -1000);
  // Button 3 is bit 6; the hat down-right and the stick left give three directions.
  EXPECT_EQ(DxGetPadInputBits(0), (1u << 6) | 1u | 2u | 4u);

  SDL_JoystickSetVirtualButton(j, 2, SDL_RELEASED);
  SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_CENTERED);
  SDL_JoystickSetVirtualAxis(j, 0, 0);
  DxPumpMessages();
  ASSERT_EQ(DxGetPadState(0, &s), 0);
  EXPECT_EQ(s.Buttons[2], 0);
  EXPECT_EQ(s.POV[0], -1);
  EXPECT_EQ(DxGetPadInputBits(0), 0u);
}

TEST_F(DxPadTest, HatPositionsAreHundredthsOfADegreeClockwiseFromUp) {
  const int index = AttachPad();
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_EQ(DxGetPadCount(), 1);
  SDL_Joystick* j = Device(index);
  ASSERT_NE(j, nullptr);
  const struct {
    Uint8 hat;
    int pov;
  } cases[] = {{SDL_HAT_UP, 0},         {SDL_HAT_RIGHTUP, 4500},  {SDL_HAT_RIGHT, 9000},
               {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500},
               {SDL_HAT_LEFT, 27000},   {SDL_HAT_LEFTUP, 31500},  {SDL_HAT_CENTERED, -1}};
  for (const auto& c : cases) {
    SDL_JoystickSetVirtualHat(j, 0, c.hat);
    DxPumpMessages();
    DxPadState s;
    ASSERT_EQ(DxGetPadState(0, &s), 0);
    EXPECT_EQ(s.POV[0], c.pov) << int(c.hat);
  }
}

TEST_F(DxPadTest, TheDeadZoneCentresSmallAxisValuesAndAPulledPadGoes) {
  const int index = AttachPad();
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_EQ(DxGetPadCount(), 1);
  SDL_Joystick* j = Device(index);
  ASSERT_NE(j, nullptr);
  // 3276 of 32767 reads as 100 on the plus or minus 1000 scale.
  SDL_JoystickSetVirtualAxis(j, 1, 32767 / 10);  // a tenth of the way down
  DxPumpMessages();
  DxPadState s;
  DxSetPadDeadZone(0.15);
  ASSERT_EQ(DxGetPadState(0, &s), 0);
  EXPECT_EQ(s.Y, 0);
  // The dead zone applies when reading: the same stored axis reads 0, then 100, without another
  // pump.
  DxSetPadDeadZone(0.0);
  ASSERT_EQ(DxGetPadState(0, &s), 0);
  EXPECT_EQ(s.Y, 100);

  SDL_JoystickDetachVirtual(index);
  DxPumpMessages();
  EXPECT_EQ(DxGetPadCount(), 0);
  EXPECT_EQ(DxGetPadState(0, &s), -1);
}

class DxFocusTest : public KitTest {};

// Each call the handler gets is recorded with its time for the comparison at the end.
std::vector<std::pair<bool, int64_t>> focusSeen;
void NoteFocus(bool active, int64_t ms) { focusSeen.emplace_back(active, ms); }

TEST_F(DxFocusTest, TheGameWindowsFocusChangesReachTheHandler) {
  focusSeen.clear();
  // A manual clock fixed at 700 makes the recorded times predictable.
  dxtest::UseManualClock(true, 700);
  DxSetFocusHandler(NoteFocus);
  const Uint32 gameWindow = SDL_GetWindowID(static_cast<SDL_Window*>(DxGetMainWindow()));
  // Focus lost on the game window, lost on another window ID, then gained on the game window.
  for (const auto& [event, window] : {std::pair{SDL_WINDOWEVENT_FOCUS_LOST, gameWindow},
                                      std::pair{SDL_WINDOWEVENT_FOCUS_LOST, gameWindow + 99},
                                      std::pair{SDL_WINDOWEVENT_FOCUS_GAINED, gameWindow}}) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(event);
    e.window.windowID = window;
    SDL_PushEvent(&e);
  }
  // The handler is cleared before the pump yet two records are expected, so the events reached it
  // as they were pushed.
  DxSetFocusHandler(nullptr);
  DxSetRunWhileInactive(1);
  DxPumpMessages();
  DxSetRunWhileInactive(0);
  dxtest::UseManualClock(false);
  // The event for the other window left no record.
  const std::vector<std::pair<bool, int64_t>> want = {{false, 700}, {true, 700}};
  EXPECT_EQ(focusSeen, want) << "another window's focus is not the game's";
}

}  // namespace
