// Game pads over SDL's GameController and Joystick interfaces.
//
// The open pads are kept in SDL's device order. Every read first brings that list in step
// with the devices SDL reports and takes their latest values, so a pad plugged in or pulled
// out is seen at the next read without any event handling here.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"
#include "platform/dx_system.h"

namespace {

struct Pad {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;  // null for a pad SDL has no mapping for
  SDL_Joystick* joystick = nullptr;          // the controller's own joystick, or opened alone
};

// A pad that tests script: it stands before the real ones as pad 0.
struct ScriptedPad {
  bool on = false;
  DxPadState state;
  bool hasXInput = false;
  DxPadXInputState xinput;
  int kind = 0;
};

struct Pads {
  std::vector<Pad> open;
  double deadZone = 0.0;
  ScriptedPad scripted;
};
Pads& P() {
  static auto* pads = new Pads;
  return *pads;
}

void Close(Pad& pad) {
  if (pad.controller) {
    SDL_GameControllerClose(pad.controller);
  } else if (pad.joystick) {
    SDL_JoystickClose(pad.joystick);
  }
  pad = Pad{};
}

// Opens what is new, closes what is gone, and orders the list as SDL numbers the devices.
void Sync() {
  auto& pads = P().open;
  if (!dxi::S().initialized || !SDL_WasInit(SDL_INIT_JOYSTICK)) {
    for (Pad& p : pads) Close(p);
    pads.clear();
    return;
  }
  // The devices' latest values (SDL otherwise brings them in only while it pumps events).
  SDL_JoystickUpdate();
  const int n = std::max(0, SDL_NumJoysticks());
  std::vector<Pad> next;
  next.reserve(static_cast<size_t>(n));
  for (int index = 0; index < n; ++index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (id < 0) continue;
    auto found = std::find_if(pads.begin(), pads.end(), [id](const Pad& p) { return p.id == id; });
    if (found != pads.end()) {
      next.push_back(*found);
      found->id = -1;  // taken over: not closed below
      found->controller = nullptr;
      found->joystick = nullptr;
      continue;
    }
    Pad pad;
    pad.id = id;
    if (SDL_IsGameController(index)) pad.controller = SDL_GameControllerOpen(index);
    pad.joystick = pad.controller ? SDL_GameControllerGetJoystick(pad.controller) : SDL_JoystickOpen(index);
    if (pad.joystick) next.push_back(pad);
  }
  for (Pad& p : pads) Close(p);
  pads = std::move(next);
}

// The real pad behind a pad number (the scripted pad, when on, takes number 0).
Pad* Find(int pad) {
  Sync();
  if (P().scripted.on) --pad;
  auto& pads = P().open;
  if (pad < 0 || static_cast<size_t>(pad) >= pads.size()) return nullptr;
  return &pads[static_cast<size_t>(pad)];
}

// An SDL axis value (-32768 to 32767) on the kit's scale of -1000 to 1000, with the dead zone.
int InDeadZone(int v) {
  v = std::clamp(v, -1000, 1000);
  return std::abs(v) < P().deadZone * 1000.0 ? 0 : v;
}
int Scaled(Sint16 raw) { return InDeadZone(static_cast<int>(std::lround(raw * 1000.0 / 32767.0))); }

bool IsScripted(int pad) { return P().scripted.on && pad == 0; }

int HatHundredths(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return -1;
  }
}

}  // namespace

int DxGetPadCount() {
  Sync();
  return static_cast<int>(P().open.size()) + (P().scripted.on ? 1 : 0);
}

std::string DxGetPadNames(int pad) {
  if (IsScripted(pad)) return "scripted pad";
  Pad* p = Find(pad);
  if (!p) return "";
  const char* name = p->controller ? SDL_GameControllerName(p->controller) : SDL_JoystickName(p->joystick);
  return name ? name : "";
}

int DxGetPadKind(int pad) {
  if (IsScripted(pad)) return P().scripted.kind;
  Pad* p = Find(pad);
  if (!p) return -1;
  return p->controller ? DxPadKindOfControllerType(SDL_GameControllerGetType(p->controller)) : 0;
}

void DxSetPadDeadZone(double zone) { P().deadZone = std::isfinite(zone) ? std::clamp(zone, 0.0, 1.0) : 0.0; }

int DxGetPadState(int pad, DxPadState* out) {
  DxPadState state;
  if (IsScripted(pad)) {
    state = P().scripted.state;
    for (int* axis : {&state.X, &state.Y, &state.Z, &state.Rx, &state.Ry, &state.Rz, &state.Slider[0], &state.Slider[1]})
      *axis = InDeadZone(*axis);
    if (out) *out = state;
    return 0;
  }
  Pad* p = Find(pad);
  if (p) {
    SDL_Joystick* j = p->joystick;
    int* axes[] = {&state.X, &state.Y, &state.Z, &state.Rx, &state.Ry, &state.Rz, &state.Slider[0], &state.Slider[1]};
    const int axisCount = std::min(SDL_JoystickNumAxes(j), 8);
    for (int a = 0; a < axisCount; ++a) *axes[a] = Scaled(SDL_JoystickGetAxis(j, a));
    const int hatCount = std::min(SDL_JoystickNumHats(j), 4);
    for (int h = 0; h < hatCount; ++h) state.POV[h] = HatHundredths(SDL_JoystickGetHat(j, h));
    const int buttonCount = std::min(SDL_JoystickNumButtons(j), DX_PAD_BUTTONS);
    for (int b = 0; b < buttonCount; ++b) state.Buttons[b] = SDL_JoystickGetButton(j, b) ? 128 : 0;
  }
  if (out) *out = state;
  return p ? 0 : -1;
}

int DxGetPadXInputState(int pad, DxPadXInputState* out) {
  DxPadXInputState state;
  if (IsScripted(pad)) {
    if (P().scripted.hasXInput) state = P().scripted.xinput;
    if (out) *out = state;
    return P().scripted.hasXInput ? 0 : -1;
  }
  Pad* p = Find(pad);
  SDL_GameController* c = p ? p->controller : nullptr;
  if (c) {
    static constexpr SDL_GameControllerButton kButtons[16] = {
        SDL_CONTROLLER_BUTTON_DPAD_UP,       SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,     SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_START,         SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,     SDL_CONTROLLER_BUTTON_RIGHTSTICK,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_GUIDE,         SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_A,             SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,             SDL_CONTROLLER_BUTTON_Y};
    for (int i = 0; i < 16; ++i) {
      if (kButtons[i] != SDL_CONTROLLER_BUTTON_INVALID)
        state.Buttons[i] = SDL_GameControllerGetButton(c, kButtons[i]) ? 1 : 0;
    }
    // Triggers run 0 to 32767; sticks have down and right positive.
    state.LeftTrigger = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) * 255 / 32767;
    state.RightTrigger = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) * 255 / 32767;
    state.LeftTrigger = std::clamp(state.LeftTrigger, 0, 255);
    state.RightTrigger = std::clamp(state.RightTrigger, 0, 255);
    auto flipped = [](Sint16 v) { return -std::max<int>(v, -32767); };
    state.ThumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    state.ThumbLY = flipped(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    state.ThumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    state.ThumbRY = flipped(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
  }
  if (out) *out = state;
  return c ? 0 : -1;
}

uint32_t DxGetPadInputBits(int pad) {
  DxPadState s;
  if (DxGetPadState(pad, &s) != 0) return 0;
  // A stick counts as pushed past half its way; the first hat's eight positions as well.
  const int h = s.POV[0];
  const bool hatUp = h == 0 || h == 4500 || h == 31500;
  const bool hatRight = h == 4500 || h == 9000 || h == 13500;
  const bool hatDown = h == 13500 || h == 18000 || h == 22500;
  const bool hatLeft = h == 22500 || h == 27000 || h == 31500;
  uint32_t bits = 0;
  if (s.Y >= 500 || hatDown) bits |= 1u << 0;
  if (s.X <= -500 || hatLeft) bits |= 1u << 1;
  if (s.X >= 500 || hatRight) bits |= 1u << 2;
  if (s.Y <= -500 || hatUp) bits |= 1u << 3;
  for (int b = 0; b < 28; ++b) {
    if (s.Buttons[b] != 0) bits |= 1u << (b + 4);
  }
  return bits;
}

namespace dxtest {
void SetScriptedPad(const DxPadState* state, const DxPadXInputState* xinput, int kind) {
  ScriptedPad& s = P().scripted;
  s = ScriptedPad{};
  if (!state) return;
  s.on = true;
  s.state = *state;
  s.hasXInput = xinput != nullptr;
  if (xinput) s.xinput = *xinput;
  s.kind = kind;
}
}  // namespace dxtest

namespace dxi {
void PadShutdown() {
  for (Pad& p : P().open) Close(p);
  P().open.clear();
}
}  // namespace dxi
