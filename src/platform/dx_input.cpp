// The keyboard in the kit's key codes, and the watch on the game window's focus.
//
// SDL numbers keys by USB usage (scancodes); the kit and the games number them by the PC
// keyboard's scan codes (0 to 255), which is what games store in key configurations and
// what the input commands name. One table below maps the first onto the second; a key the
// table does not name is not reported.
#include <SDL.h>

#include <cstring>
#include <deque>

#include "platform/dx.h"
#include "platform/dx_internal.h"

namespace {

struct KeyRow {
  SDL_Scancode scancode;
  int kitCode;
};

// clang-format off
constexpr KeyRow kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, DX_KEY_ESCAPE},
    {SDL_SCANCODE_1, DX_KEY_1}, {SDL_SCANCODE_2, DX_KEY_2}, {SDL_SCANCODE_3, DX_KEY_3},
    {SDL_SCANCODE_4, DX_KEY_4}, {SDL_SCANCODE_5, DX_KEY_5}, {SDL_SCANCODE_6, DX_KEY_6},
    {SDL_SCANCODE_7, DX_KEY_7}, {SDL_SCANCODE_8, DX_KEY_8}, {SDL_SCANCODE_9, DX_KEY_9},
    {SDL_SCANCODE_0, DX_KEY_0},
    {SDL_SCANCODE_MINUS, DX_KEY_MINUS}, {SDL_SCANCODE_EQUALS, DX_KEY_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DX_KEY_BACK}, {SDL_SCANCODE_TAB, DX_KEY_TAB},
    {SDL_SCANCODE_Q, DX_KEY_Q}, {SDL_SCANCODE_W, DX_KEY_W}, {SDL_SCANCODE_E, DX_KEY_E},
    {SDL_SCANCODE_R, DX_KEY_R}, {SDL_SCANCODE_T, DX_KEY_T}, {SDL_SCANCODE_Y, DX_KEY_Y},
    {SDL_SCANCODE_U, DX_KEY_U}, {SDL_SCANCODE_I, DX_KEY_I}, {SDL_SCANCODE_O, DX_KEY_O},
    {SDL_SCANCODE_P, DX_KEY_P},
    {SDL_SCANCODE_LEFTBRACKET, DX_KEY_LBRACKET}, {SDL_SCANCODE_RIGHTBRACKET, DX_KEY_RBRACKET},
    {SDL_SCANCODE_RETURN, DX_KEY_RETURN}, {SDL_SCANCODE_LCTRL, DX_KEY_LCONTROL},
    {SDL_SCANCODE_A, DX_KEY_A}, {SDL_SCANCODE_S, DX_KEY_S}, {SDL_SCANCODE_D, DX_KEY_D},
    {SDL_SCANCODE_F, DX_KEY_F}, {SDL_SCANCODE_G, DX_KEY_G}, {SDL_SCANCODE_H, DX_KEY_H},
    {SDL_SCANCODE_J, DX_KEY_J}, {SDL_SCANCODE_K, DX_KEY_K}, {SDL_SCANCODE_L, DX_KEY_L},
    {SDL_SCANCODE_SEMICOLON, DX_KEY_SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, DX_KEY_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DX_KEY_GRAVE}, {SDL_SCANCODE_LSHIFT, DX_KEY_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DX_KEY_BACKSLASH},
    {SDL_SCANCODE_Z, DX_KEY_Z}, {SDL_SCANCODE_X, DX_KEY_X}, {SDL_SCANCODE_C, DX_KEY_C},
    {SDL_SCANCODE_V, DX_KEY_V}, {SDL_SCANCODE_B, DX_KEY_B}, {SDL_SCANCODE_N, DX_KEY_N},
    {SDL_SCANCODE_M, DX_KEY_M},
    {SDL_SCANCODE_COMMA, DX_KEY_COMMA}, {SDL_SCANCODE_PERIOD, DX_KEY_PERIOD},
    {SDL_SCANCODE_SLASH, DX_KEY_SLASH}, {SDL_SCANCODE_RSHIFT, DX_KEY_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DX_KEY_MULTIPLY}, {SDL_SCANCODE_LALT, DX_KEY_LALT},
    {SDL_SCANCODE_SPACE, DX_KEY_SPACE}, {SDL_SCANCODE_CAPSLOCK, DX_KEY_CAPSLOCK},
    {SDL_SCANCODE_F1, DX_KEY_F1}, {SDL_SCANCODE_F2, DX_KEY_F2}, {SDL_SCANCODE_F3, DX_KEY_F3},
    {SDL_SCANCODE_F4, DX_KEY_F4}, {SDL_SCANCODE_F5, DX_KEY_F5}, {SDL_SCANCODE_F6, DX_KEY_F6},
    {SDL_SCANCODE_F7, DX_KEY_F7}, {SDL_SCANCODE_F8, DX_KEY_F8}, {SDL_SCANCODE_F9, DX_KEY_F9},
    {SDL_SCANCODE_F10, DX_KEY_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, DX_KEY_NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, DX_KEY_SCROLL},
    {SDL_SCANCODE_KP_7, DX_KEY_NUMPAD7}, {SDL_SCANCODE_KP_8, DX_KEY_NUMPAD8},
    {SDL_SCANCODE_KP_9, DX_KEY_NUMPAD9}, {SDL_SCANCODE_KP_MINUS, DX_KEY_SUBTRACT},
    {SDL_SCANCODE_KP_4, DX_KEY_NUMPAD4}, {SDL_SCANCODE_KP_5, DX_KEY_NUMPAD5},
    {SDL_SCANCODE_KP_6, DX_KEY_NUMPAD6}, {SDL_SCANCODE_KP_PLUS, DX_KEY_ADD},
    {SDL_SCANCODE_KP_1, DX_KEY_NUMPAD1}, {SDL_SCANCODE_KP_2, DX_KEY_NUMPAD2},
    {SDL_SCANCODE_KP_3, DX_KEY_NUMPAD3}, {SDL_SCANCODE_KP_0, DX_KEY_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DX_KEY_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DX_KEY_OEM_102},
    {SDL_SCANCODE_F11, DX_KEY_F11}, {SDL_SCANCODE_F12, DX_KEY_F12},
    {SDL_SCANCODE_INTERNATIONAL2, DX_KEY_KANA}, {SDL_SCANCODE_INTERNATIONAL1, DX_KEY_RO},
    {SDL_SCANCODE_INTERNATIONAL4, DX_KEY_CONVERT}, {SDL_SCANCODE_INTERNATIONAL5, DX_KEY_NOCONVERT},
    {SDL_SCANCODE_INTERNATIONAL3, DX_KEY_YEN},
    {SDL_SCANCODE_KP_EQUALS, DX_KEY_NUMPADEQUALS},
    {SDL_SCANCODE_KP_ENTER, DX_KEY_NUMPADENTER}, {SDL_SCANCODE_RCTRL, DX_KEY_RCONTROL},
    {SDL_SCANCODE_KP_COMMA, DX_KEY_NUMPADCOMMA}, {SDL_SCANCODE_KP_DIVIDE, DX_KEY_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, DX_KEY_SYSRQ}, {SDL_SCANCODE_RALT, DX_KEY_RALT},
    {SDL_SCANCODE_PAUSE, DX_KEY_PAUSE},
    {SDL_SCANCODE_HOME, DX_KEY_HOME}, {SDL_SCANCODE_UP, DX_KEY_UP},
    {SDL_SCANCODE_PAGEUP, DX_KEY_PGUP}, {SDL_SCANCODE_LEFT, DX_KEY_LEFT},
    {SDL_SCANCODE_RIGHT, DX_KEY_RIGHT}, {SDL_SCANCODE_END, DX_KEY_END},
    {SDL_SCANCODE_DOWN, DX_KEY_DOWN}, {SDL_SCANCODE_PAGEDOWN, DX_KEY_PGDN},
    {SDL_SCANCODE_INSERT, DX_KEY_INSERT}, {SDL_SCANCODE_DELETE, DX_KEY_DELETE},
    {SDL_SCANCODE_LGUI, DX_KEY_LWIN}, {SDL_SCANCODE_RGUI, DX_KEY_RWIN},
    {SDL_SCANCODE_APPLICATION, DX_KEY_APPS},
    {SDL_SCANCODE_LANG5, DX_KEY_KANJI},
};
// clang-format on

struct KeyboardState {
  std::deque<std::vector<int>> scripted;  // kit codes held per poll (tests)
  bool holding = false;                   // HoldKeys is on: `held` stands for the keyboard
  std::vector<int> held;
  DxFocusHandler focusHandler = nullptr;
  bool watching = false;
  // Presses that came as events since the last ClearPresses: a key pressed and let go
  // between two reads of the held state shows here though the state never had it.
  uint8_t pressed[DX_KEY_COUNT] = {};
  int pressedMouse = 0;
};
KeyboardState& K() {
  static auto* k = new KeyboardState;
  return *k;
}

int FocusWatch(void*, SDL_Event* e) {
  auto& s = dxi::S();
  if (e->type != SDL_WINDOWEVENT || !s.window || e->window.windowID != SDL_GetWindowID(s.window)) return 1;
  DxFocusHandler handler = K().focusHandler;
  if (!handler) return 1;
  if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) handler(false, DxGetTickMs64());
  if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) handler(true, DxGetTickMs64());
  return 1;
}

// Keys are positional, except the three a Japanese layout prints apart: where the keymap
// gives ^, @ or : the key reports the code games name it by.
int ByKeymap(const KeyRow& row) {
  switch (SDL_GetKeyFromScancode(row.scancode)) {
    case SDLK_CARET: return DX_KEY_CIRCUMFLEX;
    case SDLK_AT: return DX_KEY_AT;
    case SDLK_COLON: return DX_KEY_COLON;
    default: return row.kitCode;
  }
}

}  // namespace

int DxKitKeyOfScancode(int scancode) {
  for (const KeyRow& row : kKeyTable) {
    if (row.scancode == scancode) return dxi::S().initialized ? ByKeymap(row) : row.kitCode;
  }
  return -1;
}

int DxScancodeOfKitKey(int kitCode) {
  for (const KeyRow& row : kKeyTable) {
    if (row.kitCode == kitCode) return row.scancode;
  }
  return -1;
}

void DxGetKeyboardState(uint8_t keys[DX_KEY_COUNT]) {
  std::memset(keys, 0, DX_KEY_COUNT);
  auto& k = K();
  if (!k.scripted.empty()) {
    for (int code : k.scripted.front()) {
      if (code >= 0 && code < DX_KEY_COUNT) keys[code] = 1;
    }
    k.scripted.pop_front();
    return;
  }
  if (k.holding) {
    for (int code : k.held) {
      if (code >= 0 && code < DX_KEY_COUNT) keys[code] = 1;
    }
    return;
  }
  if (!dxi::S().initialized) return;
  // Only the focused game window's keyboard counts: keys typed into another window (the
  // debug window, another program) are not the player's.
  if (SDL_GetKeyboardFocus() != dxi::S().window) return;
  int n = 0;
  const Uint8* state = SDL_GetKeyboardState(&n);
  for (const KeyRow& row : kKeyTable) {
    if (row.scancode < n && state[row.scancode]) keys[ByKeymap(row)] = 1;
  }
}

void DxSetFocusHandler(DxFocusHandler handler) { K().focusHandler = handler; }

namespace dxi {

void InputStart() {
  // Pads report whether or not the window has the focus: whether the game reads them while
  // in the background is the game's decision, not the kit's.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Ending the kit (SDL_Quit) drops every watch: each start adds it anew.
  SDL_DelEventWatch(FocusWatch, nullptr);
  SDL_AddEventWatch(FocusWatch, nullptr);
  K().watching = true;
}

void InputStop() {
  if (K().watching) SDL_DelEventWatch(FocusWatch, nullptr);
  K().watching = false;
  PadShutdown();
}

void NotePress(const SDL_Event& e) {
  auto& s = dxi::S();
  auto& k = K();
  if (e.type == SDL_KEYDOWN) {
    // Only the game window's own presses, and not the repeats of a key held down.
    if (e.key.repeat || !s.window || e.key.windowID != SDL_GetWindowID(s.window)) return;
    const int code = DxKitKeyOfScancode(e.key.keysym.scancode);
    if (code >= 0 && code < DX_KEY_COUNT) k.pressed[code] = 1;
  } else if (e.type == SDL_MOUSEBUTTONDOWN) {
    if (!s.window || e.button.windowID != SDL_GetWindowID(s.window)) return;
    if (e.button.button == SDL_BUTTON_LEFT) k.pressedMouse |= 1;
    if (e.button.button == SDL_BUTTON_RIGHT) k.pressedMouse |= 2;
    if (e.button.button == SDL_BUTTON_MIDDLE) k.pressedMouse |= 4;
  }
}

void ClearPresses() {
  std::memset(K().pressed, 0, sizeof K().pressed);
  K().pressedMouse = 0;
}

void TakePresses(uint8_t keys[DX_KEY_COUNT], int* mouse) {
  std::memcpy(keys, K().pressed, DX_KEY_COUNT);
  *mouse = K().pressedMouse;
  ClearPresses();
}

void ClearScriptedKeys() {
  K().scripted.clear();
  K().holding = false;
  K().held.clear();
}
size_t ScriptedKeysLeft() { return K().scripted.size(); }

}  // namespace dxi

namespace dxtest {
void PushKeyState(const std::vector<int>& heldKitCodes) { K().scripted.push_back(heldKitCodes); }
void HoldKeys(const std::vector<int>& heldKitCodes) {
  K().holding = true;
  K().held = heldKitCodes;
}
}  // namespace dxtest
