// The window and the screen: window scale, display mode, screen-copy setting, screen
// sizes, the drawing kind and whether the window is active.
#include <algorithm>
#include <cstdint>

#include "display/display_state.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_links.h"
#include "gamedata/system_slots.h"
#include "platform/dx.h"
#include "platform/dx_system.h"
#include "scene/system_variable_families.h"
#include "sound_input/game_ini_settings.h"

namespace {

using system_variables::Clamp;
using system_variables::IsLive;

void SetWindowModeSetting(int flag) { GameIni.WindowModeFlag = flag; }

// The largest window scale in thousandths (and in percent) that the desktop can show.
// The window magnifies the draw screen (ScreenWidth x ScreenHeight, the game's pixels
// already times ScreenScale); the kit takes no scale above 16.
int64_t MaxWindowScaleThousandths() {
  // A fitting scale of 2.5 gives 2500; the result always lies between 100 and 16000.
  double fit = DxGetFittingWindowScale(ScreenWidth, ScreenHeight);
  return std::clamp<int64_t>(static_cast<int64_t>(fit * 1000.0), 100, 16000);
}

// Only the horizontal scale is reported.
double CurrentWindowScale() {
  double sx = 1.0, sy = 1.0;
  DxGetWindowScale(&sx, &sy);
  return sx;
}

void SelectDisplayTarget() {
  DxSetRenderTarget(GameDisplay.GameBuffer != -1 ? GameDisplay.GameBuffer : -1);
}

void ApplyMouseVisibility() { DxSetMouseVisible(LiveSystemSlots.value[74]); }

// 0, 1 and 2 set the window-mode flag to 1, 0 and -1; Read of 138 maps them back. Any other value
// changes nothing.
void SetDisplayMode(int32_t v) {
  if (v == 0) {
    int previous = GameIni.WindowModeFlag;
    SetWindowModeSetting(1);
    double scale = CurrentWindowScale();
    // The current scale is kept only when coming from flag 1 with scaled full screen off and a
    // scale above 0.01; otherwise the window returns at 1.0.
    if (scale <= 0.01 || previous == 0 || GameDisplay.ScaledFullScreenOn != 0) scale = 1.0;
    DxRestoreWindow();
    DxSetWindowedMode(1);
    GameDisplay.SetScaledFullScreen(false, false);
    SelectDisplayTarget();
    ApplyMouseVisibility();
    DxSetWindowStyle(7);
    // The scale is first set 0.01 above the wanted value, then set to it, with style 7 restored
    // before each.
    DxSetWindowScale(scale + 0.01);
    DxSetWindowStyle(7);
    DxSetWindowScale(scale);
    DxApplyWindowCursor();
    int x = 0, y = 0;
    DxGetWindowOrigin(&x, &y);
    // A window whose top lies above the desktop is moved down to y = 0 with x kept.
    if (y < 0) DxMoveWindowTo(x, 0);
  } else if (v == 1) {
    DxRestoreWindow();
    DxSetWindowedMode(1);
    SetWindowModeSetting(0);
    GameDisplay.SetScaledFullScreen(true, false);
    SelectDisplayTarget();
    ApplyMouseVisibility();
  } else if (v == 2) {
    SetWindowModeSetting(-1);
    GameDisplay.SetScaledFullScreen(false, false);
    SelectDisplayTarget();
    DxSetWindowedMode(0);
    ApplyMouseVisibility();
  }
}

void WriteWindowScale(int n, int32_t v) {
  int64_t most = MaxWindowScaleThousandths();
  DxRestoreWindow();
  DxSetWindowStyle(7);
  if (n == 136) {
    // 136 is in thousandths: 1500 sets 1.5, and values are clamped to 100 through the desktop
    // maximum.
    int32_t t = Clamp(v, 100, most);
    DxSetWindowScale(t / 1000.0);
    return;
  }
  // 137 is in percent, from 25 up to a tenth of the maximum. With a maximum of 2500, 300 becomes
  // 250: the scale is set to 2.51, then to 2.5.
  int32_t p = Clamp(v, 25, std::max<int64_t>(25, most / 10));
  DxSetWindowScale(p / 100.0 + 0.01);
  DxSetWindowStyle(7);
  DxSetWindowScale(p / 100.0);
}

int32_t BasicScreenSizeCode() {
  int w = 0, h = 0;
  SystemBasicScreenSize(&w, &h);
  if (w == 320 && h == 240) return 0;
  if (w == 640 && h == 480) return 1;
  if (w == 800 && h == 600) return 2;
  // Any other basic size reads -1.
  return -1;
}

void Write(const SystemValueTarget& t, int n, int32_t v) {
  SystemSlots& s = t.slots;
  switch (n) {
    case 136: case 137:
      WriteWindowScale(n, v);
      return;
    case 138:
      SetDisplayMode(v);
      return;
    case 140:
      s.value[140] = Clamp(v, 0, 1);
      // Only the live game passes the option on, inverted: slot 1 passes 0 and slot 0 passes 1.
      if (IsLive(t)) DxSetScreenCopyOption(s.value[140] == 1 ? 0 : 1);
      return;
    default:
      return;  // read-only
  }
}

int32_t Read(const SystemValueTarget& t, int n) {
  int scale = std::max(ScreenScale, 1);
  switch (n) {
    case 84: return BasicScreenSizeCode();
    case 85: return DxIsHardwareRendering() != 0 ? 0 : 1;
    case 111: return DxIsWindowActive() != 0 ? 1 : 0;
    case 116: return ScreenWidth / scale;
    case 117: return ScreenHeight / scale;
    case 119: return ScreenScale;
    // The small addition keeps a scale held as 1.4999999 from reading 1499 instead of 1500; 137
    // does the same in percent.
    case 136: return static_cast<int32_t>((CurrentWindowScale() + 0.0001) * 1000);
    case 137: return static_cast<int32_t>((CurrentWindowScale() + 0.001) * 100);
    case 138:
      if (GameIni.WindowModeFlag == -1) return 2;
      return GameDisplay.ScaledFullScreenOn != 0 ? 1 : 0;
    default: return t.slots.value[static_cast<size_t>(n)];  // 140
  }
}

}  // namespace

const SystemVariableFamily kWindowVariables{Read, Write};
