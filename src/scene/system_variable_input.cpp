// The input: key configuration, the mouse position and cursor, and the cursor lock.
#include <algorithm>
#include <cstdint>

#include "display/display_state.h"
#include "display/screen.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "platform/dx.h"
#include "scene/system_variable_families.h"
#include "sound_input/input.h"
#include "sound_input/key_config.h"

namespace {

using system_variables::Clamp;
using system_variables::IsLive;

// Answers in game pixels, the units that 71 and 72 store.
void SystemMousePosition(int* x, int* y) {
  *x = InputState.MouseX;
  *y = InputState.MouseY;
}

void SetSystemMouseCoordinate(bool horizontal, int32_t v) {
  if (horizontal) {
    // Current and previous become equal, so a comparison of the two sees no move after a write.
    InputState.MouseX = InputState.PrevMouseX = v;
  } else {
    InputState.MouseY = InputState.PrevMouseY = v;
  }
}

int32_t SystemMouseState() { return InputState.mouseStateValue; }

void SetSystemMouseVisibleOption(int visible) {
  InputState.mouseVisibleOption = static_cast<uint8_t>(visible != 0 ? 1 : 0);
}

// Key configuration writes go to the target's slots; the mouse writes act on the shared input
// state whatever the target.
void Write(const SystemValueTarget& t, int n, int32_t v) {
  SystemSlots& s = t.slots;
  switch (n) {
    case 52: case 53: case 54:
      // 52 to 54 and 55 to 57 share key indices 0 to 2 and differ only in the flag.
      SetKeyConfig(v, n - 52, true, &t.slots);
      return;
    case 55: case 56: case 57:
      SetKeyConfig(v, n - 55, false, &t.slots);
      return;
    case 71: case 72: {
      // A scale of 0 or less counts as 1, so the pointer is not pushed to the corner.
      int scale = std::max(ScreenScale, 1);
      int x = 0, y = 0;
      // Starts from the current position so the axis not being written keeps its value. With scale
      // 2, y at 50 and 71 written with 100, the pointer goes to (200, 100) and MouseX stores 100.
      SystemMousePosition(&x, &y);
      if (n == 71) x = v; else y = v;
      // The kit places the pointer in draw-screen pixels, the game's pixels times the scale.
      GameDisplay.PlaceMouse(Clamp(int64_t{x} * scale, INT32_MIN, INT32_MAX),
                             Clamp(int64_t{y} * scale, INT32_MIN, INT32_MAX));
      SetSystemMouseCoordinate(n == 71, v);
      return;
    }
    case 74:
      s.value[74] = v != 0 ? 1 : 0;
      // Only the live game changes the input option; a snapshot just stores the slot.
      if (IsLive(t)) SetSystemMouseVisibleOption(s.value[74]);
      // The cursor is forced visible while the mouse state is negative or the window is inactive.
      // Otherwise it follows the live slot 74, even after a snapshot write.
      DxSetMouseVisible(SystemMouseState() < 0 || DxIsWindowActive() == 0
                            ? 1
                            : LiveSystemSlots.value[74]);
      return;
    default:
      return;  // read-only: 69, 70
  }
}

int32_t Read(const SystemValueTarget& t, int n) {
  switch (n) {
    case 52: case 53: case 54: return GetKeyConfig(n - 52, true, &t.slots);
    case 55: case 56: case 57: return GetKeyConfig(n - 55, false, &t.slots);
    case 69: return Screen.sys.cursorLockOption;
    case 70: return Screen.sys.cursorLockState;
    case 71: case 72: {
      int x = 0, y = 0;
      SystemMousePosition(&x, &y);
      return n == 71 ? x : y;
    }
    default: return t.slots.value[74] != 0 ? 1 : 0;  // 74
  }
}

}  // namespace

const SystemVariableFamily kInputVariables{Read, Write};
