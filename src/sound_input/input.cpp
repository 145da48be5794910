#include "sound_input/input.h"
#include "foundation/game_state_reset.h"

#include <SDL.h>

#include <cstring>

#include "foundation/debug_window.h"
#include "foundation/frame_counters.h"
#include "gamedata/replay.h"
#include "platform/dx.h"

InputStateRecord InputState;

int SelectedText_to_ClipBoard_F2 = 1;
int ClipBoard_Use = 1;
int F12_Reset = 1;
int ScreenShotFlag = 1;
int SoftModeFlag = 0;
int WindowModeFlag = 1;
int FrameSkip = 0;
int DebugWindow_Width = -1;
int DebugWindow_Height = -1;
int DebugWindow_ShowBootText = 0;
int RunWhileInactiveSetting = 0;
std::string Proxy;
std::string ProxyPort;

InputStateRecord::InputStateRecord() { std::memset(keyEnabled, 1, sizeof keyEnabled); }

namespace {

// Focus changes of the game window, seen as the events arrive, feed the background time.
Uint32 watchedWindowId = 0;

int FocusWatch(void*, SDL_Event* e) {
  if (e->type == SDL_WINDOWEVENT && e->window.windowID == watchedWindowId) {
    if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) NoteWindowActivity(false, DxGetTickMs64());
    if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) NoteWindowActivity(true, DxGetTickMs64());
  }
  return 1;
}

void WatchFocus() {
  auto* window = static_cast<SDL_Window*>(DxGetMainWindow());
  if (!window) return;
  // Added again on every poll: ending the kit drops every watch, and a window made after a
  // restart can carry the same number as the one before.
  SDL_DelEventWatch(FocusWatch, nullptr);
  watchedWindowId = SDL_GetWindowID(window);
  SDL_AddEventWatch(FocusWatch, nullptr);
}

bool Held(const uint8_t* keys, int scancode) {
  return scancode >= 0 && scancode < DX_KEY_COUNT && keys[scancode] && InputState.keyEnabled[scancode];
}

}  // namespace

void ResetInputState() {
  InputStateRecord fresh;
  std::memcpy(fresh.keyEnabled, InputState.keyEnabled, sizeof fresh.keyEnabled);
  InputState = fresh;
}

void PollInput() {
  WatchFocus();
  DebugWindow::ProcessEvents();
  if (ReplayPlaying && ReplayEnded) return;
  InputStateRecord& s = InputState;
  if (DxIsInitialized() && !DxIsWindowActive()) {
    // In the background nothing is read; nothing counts as just pressed.
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.dirPressed, 0, sizeof s.dirPressed);
    s.decidePressed = s.cancelPressed = s.subPressed = false;
    s.mouseLeftPressed = s.mouseRightPressed = s.mouseMiddlePressed = false;
    s.wheel = 0;
    return;
  }
  uint8_t keys[DX_KEY_COUNT];
  DxPollKeyboard(keys);
  const int buttons = DxGetMouseButtons();

  bool held[KEY_COUNT] = {};
  for (int k = KEY_F2; k <= KEY_F12; ++k) held[k] = Held(keys, SDL_SCANCODE_F2 + (k - KEY_F2));
  held[KEY_SHIFT] = Held(keys, SDL_SCANCODE_LSHIFT) || Held(keys, SDL_SCANCODE_RSHIFT);
  held[KEY_CTRL] = Held(keys, SDL_SCANCODE_LCTRL) || Held(keys, SDL_SCANCODE_RCTRL);
  held[KEY_SCREENSHOT] = Held(keys, SDL_SCANCODE_PRINTSCREEN) || Held(keys, SDL_SCANCODE_SCROLLLOCK) ||
                         Held(keys, SDL_SCANCODE_PAUSE);
  held[KEY_WINDOWS] = keys[SDL_SCANCODE_LGUI] || keys[SDL_SCANCODE_RGUI];
  held[KEY_ESCAPE] = Held(keys, SDL_SCANCODE_ESCAPE);
  for (int k = 0; k < KEY_COUNT; ++k) {
    s.keyPressed[k] = held[k] && !s.keyHeld[k];
    s.keyHeld[k] = held[k];
  }

  auto edge = [](bool now, bool& heldField, bool& pressedField) {
    pressedField = now && !heldField;
    heldField = now;
  };
  const bool decide = Held(keys, SDL_SCANCODE_Z) || Held(keys, SDL_SCANCODE_SPACE) ||
                      Held(keys, SDL_SCANCODE_RETURN) || Held(keys, SDL_SCANCODE_KP_ENTER);
  const bool cancel = Held(keys, SDL_SCANCODE_X) || Held(keys, SDL_SCANCODE_ESCAPE);
  const bool sub = held[KEY_SHIFT];
  edge(decide, s.decideHeld, s.decidePressed);
  edge(cancel, s.cancelHeld, s.cancelPressed);
  edge(sub, s.subHeld, s.subPressed);
  const bool down = Held(keys, SDL_SCANCODE_DOWN) || Held(keys, SDL_SCANCODE_KP_2);
  const bool left = Held(keys, SDL_SCANCODE_LEFT) || Held(keys, SDL_SCANCODE_KP_4);
  const bool right = Held(keys, SDL_SCANCODE_RIGHT) || Held(keys, SDL_SCANCODE_KP_6);
  const bool up = Held(keys, SDL_SCANCODE_UP) || Held(keys, SDL_SCANCODE_KP_8);
  edge(down, s.dirHeld[2], s.dirPressed[2]);
  edge(left, s.dirHeld[4], s.dirPressed[4]);
  edge(right, s.dirHeld[6], s.dirPressed[6]);
  edge(up, s.dirHeld[8], s.dirPressed[8]);

  edge((buttons & 1) != 0, s.mouseLeftHeld, s.mouseLeftPressed);
  edge((buttons & 2) != 0, s.mouseRightHeld, s.mouseRightPressed);
  edge((buttons & 4) != 0, s.mouseMiddleHeld, s.mouseMiddlePressed);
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
  f[BUTTON_FOURTH] = Held(keys, SDL_SCANCODE_C);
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
