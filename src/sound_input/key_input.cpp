/*
 * Computes the value the key-input command stores, from the record the last poll filled. The flags
 * choose the device (bits 8 to 11), the timing (bits 16 to 19), a kind (low 4 bits) and, for basic
 * keys and mouse buttons, which keys are accepted (0x10, 0x20, 0x40). Timings 0 and 1 mean held,
 * or a new press or repeat pulse while waiting; 2 means pressed, 3 released and 4 the hold count.
 * UpdateInputWait turns the value into whether to store it and whether a wait ends.
 * StartKeyInputWait primes the keyboard and pad memory used by the readers.
 */
#include "sound_input/key_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gamedata/screen_size.h"
#include "platform/dx.h"
#include "sound_input/input.h"
#include "sound_input/key_readers.h"

namespace {

// The values match the device field of the flags, (flags >> 8) & 0xF.
enum Device { kBasic = 0, kKeyboard = 1, kPadButtons = 2, kMouse = 3, kPadAxes = 4, kHat = 5, kTouch = 6 };

// One held/pressed/released/hold view of a key for the basic keys and the mouse buttons.
struct KeyView {
  // Held this poll, held the poll before, and newly pressed this poll.
  bool held, before, pressed;
  int32_t hold;
  bool repeats;  // answers again at each repeat pulse while a wait goes on
  bool pulse;
};

// Returns answer, or 0 when the timing's condition fails. Timing 4 returns the hold count instead,
// and unknown timings return 0.
int32_t KeyValue(const KeyView& k, int timing, bool waiting, int32_t answer) {
  switch (timing) {
    case 0: case 1:
      if (!waiting) return k.held ? answer : 0;
      return k.pressed || (k.repeats && k.pulse) ? answer : 0;
    case 2: return k.pressed ? answer : 0;
    case 3: return !k.held && k.before ? answer : 0;
    case 4: return k.hold;
    default: return 0;
  }
}

// Stick angle in tenths of a degree clockwise from the right (0 centred), and its tilt.
int32_t StickAngle(int32_t x, int32_t y) {
  // Example: straight up (0, -1000) gives 2700, down gives 900 and left gives 1800, because pad y
  // grows downward. The double modulo brings a negative atan2 result into 0 to 3599.
  if (x == 0 && y == 0) return 0;
  const int32_t t = static_cast<int32_t>(std::atan2(static_cast<double>(x), static_cast<double>(-y)) * 1800.0 /
                                         3.1415926535);
  return ((2700 + t) % 3600 + 3600) % 3600;
}
// Example: (600, 800) gives 1000. A full diagonal can exceed 1000.
int32_t StickTilt(int32_t x, int32_t y) { return static_cast<int32_t>(std::sqrt(1.0 * x * x + 1.0 * y * y)); }

// Flags 0x10, 0x20 and 0x40 accept decide, cancel and sub, which answer 10, 11 and 12. Timing 4
// keeps the longest hold; other timings keep the first accepted key that answers, in that order.
int32_t BasicKeys(const KeyInputRequest& r, int timing, bool& blockRepeat) {
  const InputStateRecord& s = InputState;
  const KeyView keys[3] = {
      {s.Decide != 0, s.PrevDecide != 0, s.DecidePressed != 0, s.DecideHold, s.DecideKeyRepeats != 0, s.DecideRepeat != 0},
      {s.Cancel != 0, s.PrevCancel != 0, s.CancelPressed != 0, s.CancelHold, s.CancelKeyRepeats != 0, s.CancelRepeat != 0},
      {s.Sub != 0, s.PrevSub != 0, s.SubPressed != 0, s.SubHold, false, false}};
  int32_t best = 0;
  for (int i = 0; i < 3; ++i) {
    if ((r.flags & (0x10 << i)) == 0) continue;
    // A held key that repeats keeps the direction repeats of this frame back.
    if (r.waiting && timing <= 1 && keys[i].repeats && keys[i].held) blockRepeat = true;
    const int32_t v = KeyValue(keys[i], timing, r.waiting, 10 + i);
    if (timing == 4) {
      best = std::max(best, v);
    } else if (v != 0 && best == 0) {
      best = v;
    }
  }
  return best;
}

int32_t Directions(const KeyInputRequest& r, int timing, bool blockRepeat) {
  const InputStateRecord& s = InputState;
  const int kind = r.flags & 0xF;
  struct Axis {
    int32_t now, before, repeat, hold;
  };
  auto axis = [&](const Axis& a) -> int32_t {
    switch (timing) {
      // While waiting, timings 0 and 1 answer with the repeat value, which suppresses a held
      // direction between pulses.
      case 0: case 1: return !r.waiting ? a.now : blockRepeat ? 0 : a.repeat;
      case 2: return a.now != a.before ? a.now : 0;
      case 3: return a.now == 0 ? a.before : 0;
      case 4: return a.hold;
      default: return 0;
    }
  };
  auto key = [&](bool held, bool before, int32_t hold, int32_t answer) -> int32_t {
    switch (timing) {
      case 0: case 1:
        if (!r.waiting) return held ? answer : 0;
        // All four single directions use Dir4's repeat pulse.
        return (held && !before) || (held && !blockRepeat && s.Dir4Repeat != 0) ? answer : 0;
      case 2: return held && !before ? answer : 0;
      case 3: return !held && before ? answer : 0;
      case 4: return hold;
      default: return 0;
    }
  };
  // Single keys answer with numeric-pad numbers: 8 up, 2 down, 4 left, 6 right.
  switch (kind) {
    case 1: return axis({s.Dir4, s.PrevDir4, s.Dir4Repeat, s.Dir4Hold});
    case 2: return axis({s.Dir8, s.PrevDir8, s.Dir8Repeat, s.Dir8Hold});
    case 3: return key(s.Up, s.PrevUp, s.UpHold, 8);
    case 4: return key(s.Down, s.PrevDown, s.DownHold, 2);
    case 5: return key(s.Left, s.PrevLeft, s.LeftHold, 4);
    case 6: return key(s.Right, s.PrevRight, s.RightHold, 6);
    case 7: return axis({s.Vertical, s.PrevVertical, s.VerticalRepeat, s.VerticalHold});
    case 8: return axis({s.Horizontal, s.PrevHorizontal, s.HorizontalRepeat, s.HorizontalHold});
    default: return 0;
  }
}

int32_t MouseValue(const KeyInputRequest& r, int timing) {
  const InputStateRecord& s = InputState;
  switch (r.flags & 0xF) {
    case 0: {
      const KeyView buttons[3] = {
          {s.MouseLeft != 0, s.PrevMouseLeft != 0, s.MouseLeftPressed != 0, s.MouseLeftHold, false, false},
          {s.MouseRight != 0, s.PrevMouseRight != 0, s.MouseRightPressed != 0, s.MouseRightHold, false, false},
          {s.MouseMiddle != 0, s.PrevMouseMiddle != 0, s.MouseMiddlePressed != 0, s.MouseMiddleHold, false, false}};
      int32_t best = 0;
      for (int i = 0; i < 3; ++i) {
        if ((r.flags & (0x10 << i)) == 0) continue;
        // While waiting, only a new press answers, whatever the timing. Buttons answer 20, 21 and
        // 22.
        const int32_t v = r.waiting ? (buttons[i].pressed ? 20 + i : 0) : KeyValue(buttons[i], timing, false, 20 + i);
        if (!r.waiting && timing == 4) {
          best = std::max(best, v);
        } else if (v != 0) {
          return v;
        }
      }
      return best;
    }
    case 1: return s.MouseX;
    case 2: return s.MouseY;
    case 3: return s.Wheel;
    default: return 0;
  }
}

int32_t PadAxis(int kind) {
  const InputStateRecord& s = InputState;
  switch (kind) {
    case 1: return s.StickY;
    case 2: return s.StickX;
    case 3: return StickAngle(s.StickX, s.StickY);
    case 4: return StickTilt(s.StickX, s.StickY);
    case 5: return s.RightStickY;
    case 6: return s.RightStickX;
    case 7: return StickAngle(s.RightStickX, s.RightStickY);
    case 8: return StickTilt(s.RightStickX, s.RightStickY);
    case 9: return s.LeftTrigger;
    case 10: return s.RightTrigger;
    case 11: return s.AxisZ;
    case 12: return s.AxisRx;
    case 13: return s.AxisRy;
    case 14: return s.AxisRz;
    default: return 0;
  }
}

// HatRaw is compared in hundredths of a degree clockwise from up, and a negative value reads as no
// direction. The up, down, left and right ranges overlap at the diagonals, so 4500 counts as both
// up and right.
int32_t HatValue(int kind) {
  const int32_t h = InputState.HatRaw;
  if (h < 0) return 0;
  const bool up = h <= 4500 || h >= 31500, down = h >= 13500 && h <= 22500;
  const bool left = h >= 22500 && h <= 31500, right = h >= 4500 && h <= 13500;
  switch (kind) {
    // Kind 1 answers only the four exact straight angles.
    case 1: return h == 0 ? 8 : h == 9000 ? 6 : h == 18000 ? 2 : h == 27000 ? 4 : 0;
    case 2: {
      static constexpr int32_t kEight[8] = {8, 9, 6, 3, 2, 1, 4, 7};
      // Kind 2 answers at multiples of 4500: 13500 / 4500 is 3, so it answers 3.
      return h % 4500 == 0 && h < 36000 ? kEight[h / 4500] : 0;
    }
    case 3: return up ? 8 : 0;
    case 4: return down ? 2 : 0;
    case 5: return left ? 4 : 0;
    case 6: return right ? 6 : 0;
    case 7: return down ? 2 : up ? 8 : 0;
    case 8: return left ? 4 : right ? 6 : 0;
    default: return 0;
  }
}

int32_t TouchValue(const KeyInputRequest& r) {
  const int n = r.touchNumber;
  int x = 0, y = 0, id = 0;
  // A touch number below 0 is no touch, like one beyond the count.
  if (n < 0 || DxGetTouchCount() <= n || DxGetTouchPoint(n, &x, &y, &id) != 0) return -1;
  // Touch points are divided by the screen scale (at least 1) and clamped into the game screen.
  const int scale = std::max(ScreenScale, 1);
  switch (r.flags & 0xF) {
    case 1: return std::clamp(x / scale, 0, std::max(ScreenWidth / scale, 0));
    case 2: return std::clamp(y / scale, 0, std::max(ScreenHeight / scale, 0));
    // INT32_MIN is mapped to INT32_MAX because std::abs overflows on it.
    case 3: return id == INT32_MIN ? INT32_MAX : std::abs(id);
    default: return 0;
  }
}

}  // namespace

void StartKeyInputWait(int32_t flags, KeyInputMemory& memory) {
  const int device = (flags >> 8) & 0xF;
  // Code -1 with remember set makes the reader note whatever key is held right now, so that key
  // does not end the wait.
  if (device == kKeyboard) ReadKeyboardKeyCode(true, false, memory.keyboardLast, -1, 0);
  if (device == kPadButtons) ReadPadButtonCode(true, false, memory.padLast, -1, 0);
}

int32_t ReadKeyInputValue(const KeyInputRequest& r, KeyInputMemory& memory) {
  const int timing = (r.flags >> 16) & 0xF;
  const int device = (r.flags >> 8) & 0xF;
  switch (device) {
    case kBasic: {
      bool blockRepeat = false;
      const int32_t keys = BasicKeys(r, timing, blockRepeat);
      // A basic key wins over directions, except at timing 4, where the larger hold count is
      // returned.
      if (keys != 0 && timing != 4) return keys;
      return std::max(keys, Directions(r, timing, blockRepeat));
    }
    case kKeyboard:
    case kPadButtons: {
      if (timing > 4) return 0;
      const int32_t v = device == kKeyboard ? ReadKeyboardKeyCode(false, r.waiting, memory.keyboardLast, r.keyCode, timing)
                                            : ReadPadButtonCode(false, r.waiting, memory.padLast, r.keyCode, timing);
      // Negative reader results are stored as 0.
      return std::max(v, 0);
    }
    case kMouse: return MouseValue(r, timing);
    case kPadAxes: return PadAxis(r.flags & 0xF);
    case kHat: return HatValue(r.flags & 0xF);
    case kTouch: return TouchValue(r);
    default: return 0;
  }
}

KeyInputOutcome UpdateInputWait(const KeyInputRequest& r, KeyInputMemory& memory) {
  KeyInputOutcome out;
  if (r.blocked) {
    // A blocked frame stores 0 and never ends a wait.
    out.store = true;  // 0, and a wait goes on
    return out;
  }
  int32_t v = ReadKeyInputValue(r, memory);
  // A value of 2000000000 is stored as 0, so it never ends a wait.
  if (v == 2000000000) v = 0;
  out.value = v;
  // The immediate form always stores; a waiting form stores and ends only on a nonzero value.
  if (!r.waiting) {
    out.store = true;
  } else if (v != 0) {
    out.store = true;
    out.waitEnds = true;
  }
  return out;
}
