#include "sound_input/input.h"
#include "foundation/game_state_reset.h"

#include <cstring>

#include "foundation/debug_window.h"
#include "foundation/modal_input.h"
#include "gamedata/replay.h"
#include "platform/dx.h"

InputStateRecord InputState;

InputStateRecord::InputStateRecord() { std::memset(keyEnabled, 1, sizeof keyEnabled); }

namespace {

void Edge(bool now, bool& heldField, bool& pressedField) {
  pressedField = now && !heldField;
  heldField = now;
}

// The modal screens' view of one poll.
ModalKeys PollForModalScreen() {
  PollInput();
  const InputStateRecord& in = InputState;
  ModalKeys k;
  k.resetHeld = in.keyHeld[DX_KEY_F12];
  k.reloadHeld = in.keyHeld[DX_KEY_F11];
  k.decideHeld = in.decideHeld;
  k.decidePressed = in.decidePressed;
  k.cancelHeld = in.cancelHeld;
  k.cancelPressed = in.cancelPressed;
  k.mouseLeftHeld = in.mouseLeftHeld;
  k.mouseLeftPressed = in.mouseLeftPressed;
  k.mouseRightHeld = in.mouseRightHeld;
  k.mouseRightPressed = in.mouseRightPressed;
  return k;
}

}  // namespace

void RegisterInputHooks() { SetModalKeysPoller(PollForModalScreen); }

void ResetInputState() {
  InputStateRecord fresh;
  std::memcpy(fresh.keyEnabled, InputState.keyEnabled, sizeof fresh.keyEnabled);
  InputState = fresh;
}

void PollInput() {
  DebugWindow::ProcessEvents();
  if (ReplayPlaying && ReplayEnded) return;
  InputStateRecord& s = InputState;
  if (DxIsInitialized() && !DxIsWindowActive()) {
    // In the background nothing is read; nothing counts as just pressed.
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.dirPressed, 0, sizeof s.dirPressed);
    s.shiftPressed = s.ctrlPressed = s.screenshotPressed = s.windowsPressed = false;
    s.decidePressed = s.cancelPressed = s.subPressed = false;
    s.mouseLeftPressed = s.mouseRightPressed = s.mouseMiddlePressed = false;
    s.wheel = 0;
    return;
  }
  uint8_t raw[DX_KEY_COUNT];
  DxGetKeyboardState(raw);
  const int buttons = DxGetMouseButtons();

  for (int k = 0; k < DX_KEY_COUNT; ++k) Edge(raw[k] != 0 && s.keyEnabled[k] != 0, s.keyHeld[k], s.keyPressed[k]);
  const bool* held = s.keyHeld;
  Edge(held[DX_KEY_LSHIFT] || held[DX_KEY_RSHIFT], s.shiftHeld, s.shiftPressed);
  Edge(held[DX_KEY_LCONTROL] || held[DX_KEY_RCONTROL], s.ctrlHeld, s.ctrlPressed);
  Edge(held[DX_KEY_SYSRQ] || held[DX_KEY_SCROLL] || held[DX_KEY_PAUSE], s.screenshotHeld, s.screenshotPressed);
  Edge(raw[DX_KEY_LWIN] || raw[DX_KEY_RWIN], s.windowsHeld, s.windowsPressed);

  const bool decide = held[DX_KEY_Z] || held[DX_KEY_SPACE] || held[DX_KEY_RETURN] || held[DX_KEY_NUMPADENTER];
  const bool cancel = held[DX_KEY_X] || held[DX_KEY_ESCAPE];
  const bool sub = s.shiftHeld;
  Edge(decide, s.decideHeld, s.decidePressed);
  Edge(cancel, s.cancelHeld, s.cancelPressed);
  Edge(sub, s.subHeld, s.subPressed);
  const bool down = held[DX_KEY_DOWN] || held[DX_KEY_NUMPAD2];
  const bool left = held[DX_KEY_LEFT] || held[DX_KEY_NUMPAD4];
  const bool right = held[DX_KEY_RIGHT] || held[DX_KEY_NUMPAD6];
  const bool up = held[DX_KEY_UP] || held[DX_KEY_NUMPAD8];
  Edge(down, s.dirHeld[2], s.dirPressed[2]);
  Edge(left, s.dirHeld[4], s.dirPressed[4]);
  Edge(right, s.dirHeld[6], s.dirPressed[6]);
  Edge(up, s.dirHeld[8], s.dirPressed[8]);

  Edge((buttons & 1) != 0, s.mouseLeftHeld, s.mouseLeftPressed);
  Edge((buttons & 2) != 0, s.mouseRightHeld, s.mouseRightPressed);
  Edge((buttons & 4) != 0, s.mouseMiddleHeld, s.mouseMiddlePressed);
  s.wheel = DxGetMouseWheel();
  DxGetMousePosition(&s.mouseX, &s.mouseY);

  s.realDecide = decide;
  s.realCancel = cancel;
  s.realSub = sub;
  uint8_t* f = s.frameFlags;
  if (ReplayPlaying) {
    // The game reads the replayed flags; the real ones stay apart.
    LiveReplay.PlayFrame(f[BUTTON_UP], f[BUTTON_DOWN], f[BUTTON_LEFT], f[BUTTON_RIGHT], f[BUTTON_DECIDE],
                         f[BUTTON_CANCEL], f[BUTTON_SUB], f[BUTTON_FOURTH]);
    return;
  }
  f[BUTTON_UP] = up;
  f[BUTTON_DOWN] = down;
  f[BUTTON_LEFT] = left;
  f[BUTTON_RIGHT] = right;
  f[BUTTON_DECIDE] = decide;
  f[BUTTON_CANCEL] = cancel;
  f[BUTTON_SUB] = sub;
  f[BUTTON_FOURTH] = held[DX_KEY_C];
  uint8_t bits = 0;
  for (int i = 0; i < BUTTON_COUNT; ++i)
    if (f[i]) bits |= static_cast<uint8_t>(1u << i);
  LiveReplay.RecordFrame(bits);
}

namespace {
const GameStateRegistrar kInputReset{"input", [] {
  ResetInputState();
}};
}  // namespace
