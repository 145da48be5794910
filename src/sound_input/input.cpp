/*
 * Turns each poll of the keyboard, the pad and the mouse into the one global InputStateRecord the
 * game reads: held flags, press edges, hold counts, key-repeat pulses and resolved directions.
 * PollInput runs its steps in a fixed order each frame: it saves the previous values, reads the
 * devices (or, while a replay plays, lets the replay give directions and action keys), derives
 * edges and directions against the saved values, and last clears the forced inputs so that each
 * lasts one poll. The record's poll member keeps what only the polling needs between calls, such
 * as the last raw action keys and whether the window was active. PollModalScreenKeys gives modal
 * screens their few keys, reading the devices directly during playback so that the replay does not
 * advance. MonitorPointToGame and ReadMousePoint map a mouse point on a scaled monitor back to
 * game pixels.
 */
#include "sound_input/input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/debug_window.h"
#include "foundation/game_state_reset.h"
#include "gamedata/frame_state.h"
#include "gamedata/replay.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "platform/dx.h"

// The single record every poll writes and the game reads.
InputStateRecord InputState;

// Every key starts enabled (each byte 1); the other fields take the values the record's
// declaration gives them.
InputStateRecord::InputStateRecord() { std::memset(KeyEnabled, 1, sizeof KeyEnabled); }

// Resets by assigning a fresh record, so KeyEnabled is back to all 1 and the poll memory is
// cleared as well.
void InputStateRecord::Reset() { *this = InputStateRecord(); }

// Runs at the end of each poll, so a forced input lasts one poll unless it is set again; -1000 is
// the unset mark ReadMouse tests for the forced X and Y.
void InputStateRecord::ClearForcedInput() {
  ForcedDecide = ForcedCancel = ForcedSub = 0;
  ForcedUp = ForcedDown = ForcedLeft = ForcedRight = 0;
  std::memset(ForcedKeys, 0, sizeof ForcedKeys);
  ForcedMouseLeft = ForcedMouseMiddle = ForcedMouseRight = 0;
  ForcedWheelOn = 0;
  ForcedMouseX = ForcedMouseY = ForcedWheel = -1000;
}

// The hat is trusted again, then distrusted if it already reads a direction (not -1) right after
// the messages are pumped; PollInput trusts it again once a poll sees it centred.
void InputStateRecord::RedetectPad() {
  HatTrusted = 1;
  DxPumpMessages();
  DxPadState state;
  DxGetPadState(0, &state);
  if (state.POV[0] != -1) HatTrusted = 0;
}

namespace {

// 1 only on the poll where a flag goes from off to on.
uint8_t Edge(bool now, bool before) { return now && !before ? 1 : 0; }

// A repeat pulse of a count: at the delay, then every interval (both in frames, so fewer
// polls when a poll advances several frames).
bool RepeatPulse(int32_t count) {
  const SystemSlots& s = LiveSystemSlots;
  // A FrameStep below 1 counts as 1, so there is no division by zero; a delay of 24 and an
  // interval of 4 with FrameStep 2 become 12 and 2 polls.
  const int step = std::max(FrameStep, 1);
  const int32_t delay = std::max(s.value[SystemSlots::kKeyRepeatDelay] / step, 1);
  const int32_t interval = std::max(s.value[SystemSlots::kKeyRepeatInterval] / step, 1);
  // With delay 12 and interval 2, counts 12, 14, 16 and so on pulse; count 0 (released) never
  // does, as the delay is at least 1.
  return count == delay || (count > delay && (count - delay) % interval == 0);
}

// A configured keyboard key; a code outside 100 to 355 (a damaged save) names no key.
bool ConfiguredKey(const uint8_t* keyboard, int32_t code) {
  // The stored code is offset by 100: code 100 reads keyboard[0] and 355 reads keyboard[255].
  return code >= 100 && code <= 355 && keyboard[code - 100] != 0;
}

// A configured pad bit; a value that is not one button's bit (buttons 1 to 20) is no button.
bool ConfiguredButton(uint32_t padBits, int32_t bit) {
  // Only single-bit values from 16 (bit 4, button 1) to 16 << 19 (bit 23, button 20) pass; zero,
  // negatives and values with two bits fail, e.g. 48 has bits 4 and 5 and names no button.
  if (bit < 16 || bit > (16 << 19) || (bit & (bit - 1)) != 0) return false;
  return (padBits & static_cast<uint32_t>(bit)) != 0;
}

// Polls held so far: each held poll adds one and a release resets to 0.
int32_t Hold(bool held, int32_t count) { return held ? count + 1 : 0; }

// The hat as one straight direction: a diagonal counts as the straight direction that was
// not held before it.
int32_t ResolveHat(int32_t v, int32_t lastStraight, int32_t resolved) {
  // Hat values are hundredths of a degree clockwise from up; 13500 (down-right) after right (9000)
  // resolves to down (18000) and after down to right. Other values, -1 included, keep the last
  // resolution.
  switch (v) {
    case 4500: return lastStraight == 0 ? 9000 : 0;
    case 13500: return lastStraight == 9000 ? 18000 : lastStraight == 18000 ? 9000 : 18000;
    case 22500: return lastStraight == 18000 ? 27000 : 18000;
    case 31500: return lastStraight == 0 ? 27000 : 0;
    default: return resolved;
  }
}

// When the pad is not read, the sticks read centred and the triggers -1.
void ReadPadAnalog(InputStateRecord& s, bool read) {
  if (!read) {
    s.StickX = s.StickY = s.RightStickX = s.RightStickY = s.AxisZ = 0;
    s.LeftTrigger = s.RightTrigger = -1;
    return;
  }
  DxPadState p;
  DxGetPadState(0, &p);
  s.StickX = p.X;
  s.StickY = p.Y;
  s.RightStickX = p.Rx;
  s.RightStickY = p.Ry;
  s.AxisZ = p.Z;
  s.AxisRx = p.Rx;
  s.AxisRy = p.Ry;
  s.AxisRz = p.Rz;
  DxPadXInputState x;
  // XInput triggers of 0 to 255 scale to 0 to 1000: 255 gives 1000 and 128 gives 501.
  if (DxGetPadXInputState(0, &x) == 0) {
    s.LeftTrigger = x.LeftTrigger * 1000 / 255;
    s.RightTrigger = x.RightTrigger * 1000 / 255;
    return;
  }
  s.LeftTrigger = s.RightTrigger = -1;
  // Without XInput the triggers stay -1 unless the kPadKindTriggers slot is at least 1.
  if (LiveSystemSlots.value[SystemSlots::kPadKindTriggers] < 1) return;
  const int kind = DxGetPadKind(0);
  const bool leftButton = s.PadState.Buttons[6] != 0, rightButton = s.PadState.Buttons[7] != 0;
  // For pad kinds 6 to 9 the triggers follow button indices 6 and 7 alone: 1000 when down, 0 when
  // up.
  if (kind >= 6 && kind <= 9) {
    s.LeftTrigger = leftButton ? 1000 : 0;
    s.RightTrigger = rightButton ? 1000 : 0;
    return;
  }
  // For the other kinds the right stick comes from Z and Rz, and the triggers from Rx and Ry.
  s.RightStickX = p.Z;
  s.RightStickY = p.Rz;
  // Kinds 3 to 5 move an axis of -1000 to 1000 into 0 to 1000: Rx -1000 gives 0 and Rx 0 gives
  // 500.
  if (kind >= 3 && kind <= 5) {
    s.LeftTrigger = (p.Rx + 1000) / 2;
    s.RightTrigger = (p.Ry + 1000) / 2;
  } else {
    s.LeftTrigger = p.Rx;
    s.RightTrigger = p.Ry;
  }
  // A trigger whose button is up reads 0; for the plain kinds, one whose button is down while
  // its axis reads 0 reads fully pressed.
  const bool plain = !(kind >= 3 && kind <= 5);
  if (!leftButton) s.LeftTrigger = 0;
  else if (plain && p.Rx == 0) s.LeftTrigger = 1000;
  if (!rightButton) s.RightTrigger = 0;
  else if (plain && p.Ry == 0) s.RightTrigger = 1000;
}

// Keeps the raw hat and one straight direction; a straight reading also becomes the reference
// ResolveHat uses for the next diagonal.
void ReadHat(InputStateRecord& s, bool read) {
  if (!read) {
    s.PadState.POV[0] = -1;
    s.HatRaw = s.HatLastStraight = s.HatResolved = -1;
    return;
  }
  const int32_t v = s.PadState.POV[0];
  s.HatRaw = v;
  if (v == 0 || v == 9000 || v == 18000 || v == 27000) {
    s.HatLastStraight = s.HatResolved = v;
  } else {
    s.HatResolved = ResolveHat(v, s.HatLastStraight, s.HatResolved);
  }
}

// The directions of one poll from the keys, the stick and the hat.
void ReadDirections(InputStateRecord& s, bool active) {
  const SystemSlots& slots = LiveSystemSlots;
  // The hat counts only while its slot is on and the hat is trusted (see RedetectPad and the
  // centred check in PollInput).
  const bool stickOn = slots.value[SystemSlots::kPadStick] != 0, hatOn = slots.value[SystemSlots::kPadHat] != 0 && s.HatTrusted != 0;
  // Stick angle in tenths of a degree clockwise from the right, and its tilt.
  const int32_t t = static_cast<int32_t>(std::atan2(static_cast<double>(s.StickX), static_cast<double>(-s.StickY)) /
                                         -3.1415926535 * 1800.0);
  // Folds t into 0 to 3599, the double modulo bringing negative values into range: stick right (X
  // 1000, Y 0) gives t -900 and a 0; stick up (X 0, Y -1000) gives t 0 and a 2700.
  const int32_t a = ((2700 - t) % 3600 + 3600) % 3600;
  // The tilt is the stick's distance from centre; under 50 the stick counts as centred.
  const int32_t m = static_cast<int32_t>(std::sqrt(double{1.0} * s.StickX * s.StickX + double{1.0} * s.StickY * s.StickY));
  const bool stick = stickOn && m >= 50;
  // As unsigned, a centred hat (-1) is a large value that falls in none of the ranges below.
  const uint32_t hat = static_cast<uint32_t>(s.PadState.POV[0]);
  const uint8_t* k = s.Keyboard;
  // A forced direction always counts; keys and stick count only while the window is active and the
  // direction enabled; the hat is not gated by either.
  auto direction = [&](uint8_t forced, uint8_t enabled, bool stickIn, int key1, int key2, bool hatIn) -> uint8_t {
    if (forced) return 1;
    if (active && enabled && ((stick && stickIn) || k[key1] || k[key2])) return 1;
    return hatOn && hatIn ? 1 : 0;
  };
  // Each stick arc spans 1350 tenths (135 degrees), e.g. up 2025 to 3375, so a diagonal tilt sets
  // two directions; each hat range also takes the diagonals beside it.
  s.Up = direction(s.ForcedUp, s.UpEnabled, a >= 2025 && a <= 3375, DX_KEY_UP, DX_KEY_NUMPAD8,
                   hat <= 4500 || (hat >= 31500 && hat <= 36000));
  s.Down = direction(s.ForcedDown, s.DownEnabled, a >= 225 && a <= 1575, DX_KEY_DOWN, DX_KEY_NUMPAD2,
                     hat >= 13500 && hat <= 22500);
  s.Left = direction(s.ForcedLeft, s.LeftEnabled, a >= 1125 && a <= 2475, DX_KEY_LEFT, DX_KEY_NUMPAD4,
                     hat >= 22500 && hat <= 31500);
  s.Right = direction(s.ForcedRight, s.RightEnabled, a <= 675 || a >= 2925, DX_KEY_RIGHT, DX_KEY_NUMPAD6,
                      hat >= 4500 && hat <= 13500);
}

// The mouse: buttons, position and wheel. A poll without a fresh reading keeps the last
// position (already in game pixels); a forced position is in game pixels too.
void ReadMouse(InputStateRecord& s, bool active, const ScreenOnMonitor& shown) {
  s.PrevMouseLeft = s.MouseLeft;
  s.PrevMouseRight = s.MouseRight;
  s.PrevMouseMiddle = s.MouseMiddle;
  s.MouseLeft = s.MouseRight = s.MouseMiddle = 0;
  s.MouseLeftPressed = s.MouseRightPressed = s.MouseMiddlePressed = 0;
  // A ScreenScale below 2 counts as 1, so positions stay unscaled.
  const int scale = ScreenScale >= 2 ? ScreenScale : 1;
  const bool fresh = active && s.MouseEnabled;
  // Positions in screen pixels for the tests; game pixels in the record.
  int sx = s.MouseX * scale, sy = s.MouseY * scale;
  if (fresh) {
    ReadMousePoint(shown, &sx, &sy);
    s.RawMouseX = sx;
    s.RawMouseY = sy;
  }
  if (s.ForcedMouseX != -1000) sx = s.ForcedMouseX * scale;
  if (s.ForcedMouseY != -1000) sy = s.ForcedMouseY * scale;
  const bool inside = sx >= 0 && sx <= ScreenWidth && sy >= 0 && sy <= ScreenHeight;
  const int buttons = fresh ? DxGetMouseButtons() : 0;
  // The screen bounds are inclusive; a button already down stays down when the cursor leaves,
  // while a new press outside the screen is ignored.
  auto button = [&](uint8_t forced, int bit, uint8_t before) -> uint8_t {
    return forced || ((buttons & bit) != 0 && (inside || before)) ? 1 : 0;
  };
  s.MouseLeft = button(s.ForcedMouseLeft, 1, s.PrevMouseLeft);
  s.MouseRight = button(s.ForcedMouseRight, 2, s.PrevMouseRight);
  s.MouseMiddle = button(s.ForcedMouseMiddle, 4, s.PrevMouseMiddle);
  s.MouseLeftPressed = Edge(s.MouseLeft, s.PrevMouseLeft);
  s.MouseRightPressed = Edge(s.MouseRight, s.PrevMouseRight);
  s.MouseMiddlePressed = Edge(s.MouseMiddle, s.PrevMouseMiddle);

  // Without a fresh reading the wheel did not turn (not: turned again as much as before).
  s.Wheel = 0;
  if (s.ForcedWheelOn) {
    s.Wheel = s.ForcedWheel;
  } else if (fresh) {
    s.Wheel = DxGetMouseWheel();
    // The wheel counts only after two active polls in a row, so the first two active polls after
    // the background read 0.
    if (!s.poll.activeLast || !s.poll.activeBeforeLast) s.Wheel = 0;
  }

  // The cursor hides over the screen and shows over the title bar and in the background.
  if (LiveSystemSlots.value[SystemSlots::kMouseCursorShown] == 0) {
    if (!active) {
      DxSetMouseVisible(1);
    } else if (sy < -1 && DxGetMouseVisible() == 0) {
      DxSetMouseVisible(1);
    } else if (sy >= 0 && DxGetMouseVisible() != 0) {
      DxSetMouseVisible(0);
    }
  }

  // The record keeps the clamped position divided by the scale: sx 1290 on a 1280-wide screen at
  // scale 2 becomes 640.
  s.MouseX = std::clamp(sx, 0, std::max(ScreenWidth, 0)) / scale;
  s.MouseY = std::clamp(sy, 0, std::max(ScreenHeight, 0)) / scale;
  // The deltas compare with the last poll's stored game position, polls without a fresh reading
  // included.
  s.MouseDeltaX = s.MouseX - s.PrevMouseX;
  s.MouseDeltaY = s.MouseY - s.PrevMouseY;
  s.PrevMouseX = s.MouseX;
  s.PrevMouseY = s.MouseY;
}

// The action keys from the devices (the keyboard `k` and the pad's bits). `live` adds the
// forced presses and the switches (a replay reads the plain devices, with the further
// cancel key of playback).
void ReadActionKeys(InputStateRecord& s, bool live, const uint8_t* k, uint32_t pad) {
  const SystemSlots& slots = LiveSystemSlots;
  const bool decide = ConfiguredButton(pad, slots.padBits[0]) || ConfiguredKey(k, slots.keyboardKeys[0]) ||
                      k[DX_KEY_RETURN] || k[DX_KEY_SPACE] || (live && k[DX_KEY_NUMPADENTER]);
  const bool cancel = ConfiguredButton(pad, slots.padBits[1]) || ConfiguredKey(k, slots.keyboardKeys[1]) ||
                      k[DX_KEY_NUMPAD0] || k[DX_KEY_INSERT] || (!live && k[DX_KEY_KANJI]) || k[DX_KEY_ESCAPE] ||
                      k[DX_KEY_BACK];
  const bool sub = ConfiguredButton(pad, slots.padBits[2]) || k[DX_KEY_LSHIFT] || k[DX_KEY_RSHIFT] ||
                   ConfiguredKey(k, slots.keyboardKeys[2]);
  // Live, the Enabled flags gate only the device keys; a forced press counts even while its action
  // is disabled.
  if (live) {
    s.DecideRaw = s.ForcedDecide || (s.DecideEnabled && decide);
    s.CancelRaw = s.ForcedCancel || (s.CancelEnabled && cancel);
    s.SubRaw = s.ForcedSub || (s.SubEnabled && sub);
  } else {
    s.DecideRaw = decide;
    s.CancelRaw = cancel;
    s.SubRaw = sub;
    s.TriggerRaw = 0;
  }
  InputStateRecord::PollMemory& m = s.poll;
  // These edges use the poll memory, which the modal poll during playback shares, not the Prev
  // fields PollInput keeps.
  s.DecideRawPressed = Edge(s.DecideRaw, m.decideRaw);
  s.CancelRawPressed = Edge(s.CancelRaw, m.cancelRaw);
  s.SubRawPressed = Edge(s.SubRaw, m.subRaw);
  s.TriggerRawPressed = Edge(s.TriggerRaw, m.triggerRaw);
  m.decideRaw = s.DecideRaw;
  m.cancelRaw = s.CancelRaw;
  m.subRaw = s.SubRaw;
  m.triggerRaw = s.TriggerRaw;
}

// Which of two opposite directions wins: the last pressed; of two pressed together, the second.
void AxisWinner(uint8_t held, uint8_t before, uint8_t otherHeld, uint8_t& mine, uint8_t& other) {
  // A fresh press takes the axis from the other side; a release hands it back if the other side is
  // still held; a held, not new, press changes nothing.
  if (held && !before) {
    mine = 1;
    other = 0;
  } else if (!held) {
    mine = 0;
    if (otherHeld) other = 1;
  }
}

void SingleDirections(InputStateRecord& s) {
  uint8_t* flag[4] = {&s.SingleUp, &s.SingleDown, &s.SingleLeft, &s.SingleRight};
  const uint8_t held[4] = {s.Up, s.Down, s.Left, s.Right};
  const uint8_t before[4] = {s.PrevUp, s.PrevDown, s.PrevLeft, s.PrevRight};
  // After a direction is let go, the first held one of these takes over.
  static constexpr int kFallback[4][3] = {{1, 2, 3}, {0, 2, 3}, {3, 0, 1}, {2, 0, 1}};
  // A new press becomes the only flag; a release clears its flag and, if no flag is left, passes
  // it to the first held fallback: releasing right with up and down held gives up.
  for (int d = 0; d < 4; ++d) {
    if (held[d] && !before[d]) {
      for (int o = 0; o < 4; ++o) *flag[o] = o == d ? 1 : 0;
    } else if (!held[d]) {
      *flag[d] = 0;
      bool anyOther = false;
      for (int o = 0; o < 4; ++o) anyOther = anyOther || (o != d && *flag[o]);
      if (anyOther) continue;
      for (int o : kFallback[d]) {
        if (held[o]) {
          *flag[o] = 1;
          break;
        }
      }
    }
  }
  // Right wins over left, down and up; values follow the numeric keypad: 8 up, 2 down, 4 left, 6
  // right.
  s.Dir4 = s.SingleRight ? 6 : s.SingleLeft ? 4 : s.SingleDown ? 2 : s.SingleUp ? 8 : 0;
}

void FunctionKeys(InputStateRecord& s, const uint8_t* keyboard) {
  struct Key {
    uint8_t* held;
    uint8_t* pressed;
    int code;
  };
  // Each entry points into the record, so the loop writes the held flag and its edge in place.
  const Key keys[] = {{&s.F2, &s.F2Pressed, DX_KEY_F2},   {&s.F3, &s.F3Pressed, DX_KEY_F3},
                      {&s.F4, &s.F4Pressed, DX_KEY_F4},   {&s.F5, &s.F5Pressed, DX_KEY_F5},
                      {&s.F6, &s.F6Pressed, DX_KEY_F6},   {&s.F7, &s.F7Pressed, DX_KEY_F7},
                      {&s.F8, &s.F8Pressed, DX_KEY_F8},   {&s.F9, &s.F9Pressed, DX_KEY_F9},
                      {&s.F10, &s.F10Pressed, DX_KEY_F10}, {&s.F11, &s.F11Pressed, DX_KEY_F11},
                      {&s.F12, &s.F12Pressed, DX_KEY_F12}};
  // F10 also reports its release, so its old state is kept before the loop overwrites it.
  const uint8_t f10Before = s.F10;
  for (const Key& key : keys) {
    const uint8_t before = *key.held;
    *key.held = keyboard[key.code] ? 1 : 0;
    *key.pressed = Edge(*key.held, before);
  }
  s.F10Released = !s.F10 && f10Before ? 1 : 0;
}

void HoldCounters(InputStateRecord& s) {
  for (int i = 0; i < DX_KEY_COUNT; ++i) s.KeyHoldFrames[i] = Hold(s.Keyboard[i] != 0, s.KeyHoldFrames[i]);
  s.DecideHold = Hold(s.Decide, s.DecideHold);
  s.CancelHold = Hold(s.Cancel, s.CancelHold);
  s.SubHold = Hold(s.Sub, s.SubHold);
  s.Dir4Hold = Hold(s.Dir4 != 0, s.Dir4Hold);
  s.Dir8Hold = Hold(s.Dir8 != 0, s.Dir8Hold);
  s.VerticalHold = Hold(s.Vertical != 0, s.VerticalHold);
  s.HorizontalHold = Hold(s.Horizontal != 0, s.HorizontalHold);
  s.UpHold = Hold(s.Up, s.UpHold);
  s.DownHold = Hold(s.Down, s.DownHold);
  s.LeftHold = Hold(s.Left, s.LeftHold);
  s.RightHold = Hold(s.Right, s.RightHold);
  s.MouseLeftHold = Hold(s.MouseLeft, s.MouseLeftHold);
  s.MouseRightHold = Hold(s.MouseRight, s.MouseRightHold);
  s.MouseMiddleHold = Hold(s.MouseMiddle, s.MouseMiddleHold);
  // Bit n + 4 of PadBits is button n + 1 as ConfiguredButton numbers them, so entries 10 and 11
  // also count the XInput triggers PollInput sets as bits 14 and 15.
  for (int n = 0; n < 20; ++n) s.PadButtonHold[n] = Hold((s.PadBits >> (n + 4)) & 1u, s.PadButtonHold[n]);
}

}  // namespace

void PollInput(const ScreenOnMonitor& shown) {
  DebugWindow::ProcessEvents();
  InputStateRecord& s = InputState;
  InputStateRecord::PollMemory& m = s.poll;
  // Once a playing replay has ended the record keeps its last values.
  if (ReplayPlaying && ReplayEnded) return;
  s.CtrlHeld = s.ShiftHeld = s.Esc = 0;
  // Without an initialised DX layer the window counts as active.
  const bool active = !DxIsInitialized() || DxIsWindowActive() != 0;
  if (!m.firstPollDone) {
    DxSetPadDeadZone(0.15);
    m.firstPollDone = 1;
  }

  // The pad.
  s.PrevDecide = s.Decide;
  s.PrevCancel = s.Cancel;
  s.PrevSub = s.Sub;
  s.PrevTrigger = s.Trigger;
  s.PrevPadBits = s.PadBits;
  s.PadBits = 0;
  const bool padRead = active && s.PadEnabled;
  if (padRead) {
    s.PadBits = DxGetPadInputBits(0);
    DxGetPadState(0, &s.PadState);
    if (DxGetPadXInputState(0, &s.XInputState) == 0) {
      // An XInput trigger past 10 of 255 sets bit 14 or 15, which feeds TriggerRaw (bit 14),
      // configured buttons and the button holds.
      if (s.XInputState.LeftTrigger >= 10) s.PadBits |= 1u << 14;
      if (s.XInputState.RightTrigger >= 10) s.PadBits |= 1u << 15;
    }
    if (s.PadState.POV[0] == -1) s.HatTrusted = 1;
  } else {
    // A cleared state; ReadHat then sets the hat to -1.
    s.PadState = DxPadState{};
  }

  // The keyboard: only forced keys count while the window is in the background.
  std::memcpy(s.PrevKeyboard, s.Keyboard, sizeof s.Keyboard);
  // The raw keyboard is read even in the background, as the Windows keys below use it.
  DxGetKeyboardState(s.RawKeyboard);
  if (active) {
    std::memcpy(s.Keyboard, s.RawKeyboard, sizeof s.Keyboard);
  } else {
    std::memset(s.Keyboard, 0, sizeof s.Keyboard);
  }
  // Wheel turns made in the background are not the game's.
  if (active && !m.activeLast) DxGetMouseWheel();

  ReadPadAnalog(s, padRead);
  ReadHat(s, padRead);

  // A key counts when down and enabled, or forced; forced arrow keys also force their directions
  // for ReadDirections.
  for (int i = 0; i < DX_KEY_COUNT; ++i) s.Keyboard[i] = ((s.Keyboard[i] && s.KeyEnabled[i]) || s.ForcedKeys[i]) ? 1 : 0;
  s.ForcedUp |= s.ForcedKeys[DX_KEY_UP];
  s.ForcedDown |= s.ForcedKeys[DX_KEY_DOWN];
  s.ForcedLeft |= s.ForcedKeys[DX_KEY_LEFT];
  s.ForcedRight |= s.ForcedKeys[DX_KEY_RIGHT];
  s.ForcedEnter = s.ForcedKeys[DX_KEY_RETURN];

  s.PrevDir4 = s.Dir4;
  s.PrevDir8 = s.Dir8;
  s.PrevVertical = s.Vertical;
  s.PrevHorizontal = s.Horizontal;
  s.PrevUp = s.Up;
  s.PrevDown = s.Down;
  s.PrevLeft = s.Left;
  s.PrevRight = s.Right;
  // The directions are zeroed here, so during playback they hold only what the replay sets.
  s.Dir4 = s.Dir8 = 0;
  s.Up = s.Down = s.Left = s.Right = 0;

  const uint8_t* k = s.Keyboard;
  if (!ReplayPlaying) {
    ReadDirections(s, active);
    ReadMouse(s, active, shown);

    s.CtrlHeld = active && (k[DX_KEY_RCONTROL] || k[DX_KEY_LCONTROL]);
    s.ShiftHeld = active && (k[DX_KEY_LSHIFT] || k[DX_KEY_RSHIFT]);
    s.ScreenshotKey = active && (k[DX_KEY_SYSRQ] || k[DX_KEY_SCROLL] || k[DX_KEY_PAUSE]);
    s.CtrlPressed = Edge(s.CtrlHeld, m.ctrl);
    s.ShiftPressed = Edge(s.ShiftHeld, m.shift);
    s.ScreenshotKeyPressed = Edge(s.ScreenshotKey, m.screenshot);
    s.AltHeld = active && (k[DX_KEY_LALT] || k[DX_KEY_RALT]);
    s.Enter = k[DX_KEY_RETURN];
    s.EnterPressed = Edge(s.Enter, m.enter);
    // Read from the raw keyboard, so KeyEnabled, forced keys and the background zeroing do not
    // apply.
    s.WinKey = s.RawKeyboard[DX_KEY_LWIN] || s.RawKeyboard[DX_KEY_RWIN];
    s.WinKeyPressed = Edge(s.WinKey, m.winKey);
    m.ctrl = s.CtrlHeld;
    m.shift = s.ShiftHeld;
    m.screenshot = s.ScreenshotKey;
    m.enter = s.Enter;
    m.winKey = s.WinKey;

    s.TriggerRaw = active && (s.PadBits & (1u << 14)) != 0;
    ReadActionKeys(s, true, s.Keyboard, s.PadBits);
    s.Esc = k[DX_KEY_ESCAPE];
    s.EscPressed = Edge(s.Esc, m.esc);
    m.esc = s.Esc;
    s.Decide = s.DecideRaw;
    s.Cancel = s.CancelRaw;
    s.Sub = s.SubRaw;
    s.Trigger = s.TriggerRaw;

    // One byte per frame: bit 0 up, 1 down, 2 left, 3 right, 4 decide, 5 cancel, 6 sub, 7 trigger;
    // up with decide is 0x11.
    const uint8_t bits = static_cast<uint8_t>(s.Up | s.Down << 1 | s.Left << 2 | s.Right << 3 | s.Decide << 4 |
                                              s.Cancel << 5 | s.Sub << 6 | s.Trigger << 7);
    LiveReplay.RecordFrame(bits);
  } else {
    // Playback: the directions and action keys come from the record; the devices' action
    // keys stay readable (the scene shortens or ends the playback by them).
    ReadActionKeys(s, false, s.Keyboard, s.PadBits);
    LiveReplay.PlayFrame(s.Up, s.Down, s.Left, s.Right, s.Decide, s.Cancel, s.Sub, s.Trigger);
  }

  s.DecidePressed = Edge(s.Decide, s.PrevDecide);
  s.CancelPressed = Edge(s.Cancel, s.PrevCancel);
  s.SubPressed = Edge(s.Sub, s.PrevSub);
  s.TriggerPressed = Edge(s.Trigger, s.PrevTrigger);
  s.DecideRepeatCount = s.Decide ? s.DecideRepeatCount + 1 : 0;
  s.CancelRepeatCount = s.Cancel ? s.CancelRepeatCount + 1 : 0;
  // Counts polls with the same Dir8; it is zeroed below when Dir8 is 0 or changes, so each new
  // direction waits a full delay for its first pulse.
  ++m.directionRepeatCounter;

  // Called for both sides in turn, so two sides pressed in the same poll leave the second (down,
  // right); up held and down newly pressed gives VerticalDown, and releasing down hands it back to
  // VerticalUp.
  AxisWinner(s.Up, s.PrevUp, s.Down, s.VerticalUp, s.VerticalDown);
  AxisWinner(s.Down, s.PrevDown, s.Up, s.VerticalDown, s.VerticalUp);
  AxisWinner(s.Left, s.PrevLeft, s.Right, s.HorizontalLeft, s.HorizontalRight);
  AxisWinner(s.Right, s.PrevRight, s.Left, s.HorizontalRight, s.HorizontalLeft);

  // side is 0 for left, 1 for neither and 2 for right, giving keypad numbers: up-left 7, up 8,
  // up-right 9, down-left 1, down 2, down-right 3.
  const int side = s.HorizontalLeft ? 0 : s.HorizontalRight ? 2 : 1;
  if (s.VerticalUp) {
    s.Dir8 = 7 + side;
  } else if (s.VerticalDown) {
    s.Dir8 = 1 + side;
  } else if (side != 1) {
    s.Dir8 = side == 0 ? 4 : 6;
  } else {
    s.Dir8 = 0;
    m.directionRepeatCounter = 0;
  }
  if (s.Dir8 != s.PrevDir8) m.directionRepeatCounter = 0;

  SingleDirections(s);
  s.Vertical = s.VerticalUp ? 8 : s.VerticalDown ? 2 : 0;
  s.Horizontal = s.HorizontalLeft ? 4 : s.HorizontalRight ? 6 : 0;

  s.UpPressed = Edge(s.Up, s.PrevUp);
  s.DownPressed = Edge(s.Down, s.PrevDown);
  s.LeftPressed = Edge(s.Left, s.PrevLeft);
  s.RightPressed = Edge(s.Right, s.PrevRight);
  s.Dir4Pressed = s.RightPressed ? 6 : s.LeftPressed ? 4 : s.DownPressed ? 2 : s.UpPressed ? 8 : 0;
  s.Dir8Changed = s.Dir8 != s.PrevDir8 ? s.Dir8 : 0;
  // Reported only when the side just pressed also won its axis.
  s.VerticalPressed = (s.Vertical == 2 && s.DownPressed) || (s.Vertical == 8 && s.UpPressed) ? s.Vertical : 0;
  s.HorizontalPressed =
      (s.Horizontal == 4 && s.LeftPressed) || (s.Horizontal == 6 && s.RightPressed) ? s.Horizontal : 0;

  s.DecideRepeat = RepeatPulse(s.DecideRepeatCount) ? 1 : 0;
  s.CancelRepeat = RepeatPulse(s.CancelRepeatCount) ? 1 : 0;
  // One counter serves all four direction repeats: on a pulse they give the held direction,
  // otherwise only a new press or change.
  const bool pulse = RepeatPulse(m.directionRepeatCounter);
  s.Dir4Repeat = pulse ? s.Dir4 : s.Dir4Pressed;
  s.Dir8Repeat = pulse ? s.Dir8 : s.Dir8Changed;
  s.VerticalRepeat = pulse ? s.Vertical : s.VerticalPressed;
  s.HorizontalRepeat = pulse ? s.Horizontal : s.HorizontalPressed;

  FunctionKeys(s, s.Keyboard);
  HoldCounters(s);
  // Forced inputs are cleared only after every step above has read them.
  s.ClearForcedInput();
  // These two flags feed the wheel check in ReadMouse on the next polls.
  m.activeBeforeLast = m.activeLast;
  m.activeLast = active;
}

namespace {

// A modal screen during a replay's playback: the game's poll would play the replay's next
// frame and answer its keys, so that a box would eat the replay and wait for keys the
// replay holds (at its end, for ever). The screen reads the player's own keys instead, as
// the playback reads its raw action keys, and the replay stays where it is (see
// docs/departures.md).
ModalKeys PollModalKeysDuringPlayback(InputStateRecord& s) {
  DebugWindow::ProcessEvents();
  InputStateRecord::PollMemory& m = s.poll;
  const bool active = !DxIsInitialized() || DxIsWindowActive() != 0;
  // A local keyboard copy, so the record's Keyboard and directions stay as the replay left them.
  uint8_t keys[DX_KEY_COUNT] = {};
  DxGetKeyboardState(s.RawKeyboard);
  if (active)
    for (int i = 0; i < DX_KEY_COUNT; ++i) keys[i] = s.RawKeyboard[i] && s.KeyEnabled[i] ? 1 : 0;
  const uint32_t pad = active && s.PadEnabled ? DxGetPadInputBits(0) : 0;
  // The replay form: the action Enabled flags and forced presses are not applied, and the kanji
  // key also cancels.
  ReadActionKeys(s, false, keys, pad);
  FunctionKeys(s, keys);
  const int buttons = active && s.MouseEnabled ? DxGetMouseButtons() : 0;
  ModalKeys k;
  k.resetHeld = s.F12;
  k.reloadHeld = s.F11;
  k.decideHeld = s.DecideRaw;
  k.decidePressed = s.DecideRawPressed;
  k.cancelHeld = s.CancelRaw;
  k.cancelPressed = s.CancelRawPressed;
  k.mouseLeftHeld = (buttons & 1) != 0;
  // The mouse edges keep their own memory, as PollInput's mouse fields are not updated here.
  k.mouseLeftPressed = Edge(k.mouseLeftHeld, m.modalMouseLeft);
  k.mouseRightHeld = (buttons & 2) != 0;
  k.mouseRightPressed = Edge(k.mouseRightHeld, m.modalMouseRight);
  m.modalMouseLeft = k.mouseLeftHeld;
  m.modalMouseRight = k.mouseRightHeld;
  return k;
}

}  // namespace

// Outside playback a full poll runs, so a modal screen advances the input, and records a replay
// frame, as a game frame does.
ModalKeys PollModalScreenKeys(const ScreenOnMonitor& shown) {
  if (ReplayPlaying) return PollModalKeysDuringPlayback(InputState);
  PollInput(shown);
  const InputStateRecord& in = InputState;
  ModalKeys k;
  k.resetHeld = in.F12;
  k.reloadHeld = in.F11;
  k.decideHeld = in.Decide;
  k.decidePressed = in.DecidePressed;
  k.cancelHeld = in.Cancel;
  k.cancelPressed = in.CancelPressed;
  k.mouseLeftHeld = in.MouseLeft;
  k.mouseLeftPressed = in.MouseLeftPressed;
  k.mouseRightHeld = in.MouseRight;
  k.mouseRightPressed = in.MouseRightPressed;
  return k;
}

namespace {

// Registers, under the name input, a callback that resets the record.
const GameStateRegistrar kInputReset{"input", [] { InputState.Reset(); }};

}  // namespace

// Maps a point on an mw by mh monitor showing a w by h screen at its own aspect; fw is the shown
// width at full monitor height. For 640x480 on 1920x1080, fw is 1440 with bars of 240, so x 1200
// maps to 426 and y 540 to 240. Zero or negative sizes leave the point unchanged.
void MonitorPointToGame(int w, int h, int mw, int mh, int* x, int* y) {
  if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0) return;
  const int64_t fw = int64_t{mh} * w / h;
  if (fw < mw) {
    *x = static_cast<int>((*x - (mw - fw) / 2) * w / std::max<int64_t>(fw, 1));
    *y = static_cast<int>(int64_t{*y} * h / mh);
  } else {
    // Otherwise the picture spans the monitor's width with height fh, and y loses the top bar; the
    // floor of 1 keeps the division defined.
    const int64_t fh = std::max<int64_t>(int64_t{mw} * h / w, 1);
    *x = static_cast<int>(int64_t{*x} * w / mw);
    *y = static_cast<int>((*y - (mh - fh) / 2) * h / fh);
  }
}

void ReadMousePoint(const ScreenOnMonitor& shown, int* x, int* y) {
  // An unscaled screen keeps the position as the platform reports it.
  DxGetMousePosition(x, y);
  if (shown.scaled && shown.monitorWidth > 0 && shown.monitorHeight > 0)
    MonitorPointToGame(ScreenWidth, ScreenHeight, shown.monitorWidth, shown.monitorHeight, x, y);
}
