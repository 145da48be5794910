/*
 * Applies the function keys on each call: ApplyFunctionKeys checks each key's fresh press in a
 * fixed order and sends it to the window, quality, title-information, debug-page or reset
 * routines. Each key is gated by test play, a basic-settings byte or an option. F11 and F12 share
 * FullScreenReloadAndReset, which turns a reset or reload into a request while a modal screen is
 * open. The F4 and F11 window changes both read and write GameIni.WindowModeFlag (above 0
 * windowed, 0 full screen) and size the window with FittingWindowScale. windowsKeyRestore carries
 * a Windows-key press over to later calls.
 */
#include "scene/function_keys.h"

#include <cmath>

#include "display/display_state.h"
#include "display/modal_screen.h"
#include "display/scene_requests.h"
#include "display/screen.h"
#include "display/title_info_mode.h"
#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "foundation/frame_counters.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_links.h"
#include "platform/dx.h"
#include "platform/dx_system.h"
#include "scene/clipboard_copy.h"
#include "scene/debug_pages.h"
#include "scene/info_overlay.h"
#include "scene/reset_reload.h"
#include "scene/screenshot.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/input.h"
#include "text/game_fonts.h"

namespace {

// Basic-settings bytes that allow a key (each 1 by default).
constexpr int kWindowSizeAllowedByte = 22;
constexpr int kQualityKeyAllowedByte = 23;
constexpr int kInfoKeyAllowedByte = 24;
constexpr int kFullScreenAllowedByte = 25;
constexpr int kResetAllowedByte = 26;
// SetQualityMode gets (FrameSkip + 1) modulo this, so the mode cycles 0, 1, 2, 0.
constexpr int kQualityModes = 3;
constexpr int kFramedWindowStyle = 7;

// A Windows key was pressed: the scale is put back once the window is active again.
int windowsKeyRestore = 0;
// Registered at game-data scope, so a pending repair is dropped whenever the game data is reset.
const GameStateRegistrar kWindowsKeyReset{"windows key restore", [] { windowsKeyRestore = 0; },
                                          game_state::Scope::kGameData};

// Any nonzero byte allows the key; 0 forbids it.
bool Allowed(int byte) { return SystemBasicByte(byte) != 0; }
// Modal if the caller says so or any modal screen is open, so a press inside nested screens still
// becomes a request.
bool InModal(bool modal) { return modal || SceneRequests.modalDepth > 0; }

// Refreshes GameDisplay's stored monitor size from the desktop before copying it out, so callers
// see the current monitor and not a cached one.
void MonitorSize(int* w, int* h) {
  DxGetDesktopInfo(&GameDisplay.MonitorWidth, &GameDisplay.MonitorHeight);
  *w = GameDisplay.MonitorWidth;
  *h = GameDisplay.MonitorHeight;
}

void ApplyMouseVisibility() { DxSetMouseVisible(InputState.mouseVisibleOption); }

// Only a negative top edge is corrected; x, and a window past the bottom or sides, stay as they
// are.
void MoveWindowOntoDesktop() {
  int x = 0, y = 0;
  DxGetWindowOrigin(&x, &y);
  if (y < 0) DxMoveWindowTo(x, 0);
}

// Text resources are reloaded after the mode changes; e.g. FrameSkip 2 gives mode 0.
void StepQuality() {
  SetQualityMode((FunctionKeySettings.FrameSkip + 1) % kQualityModes);
  ReloadTextResources();
}

// 0 and 1 swap; -10 becomes -1 and -11 becomes 0 (the remainder keeps the dividend's sign).
void StepInfoMode() { SetInfoMode((InfoMode() + 1) % 2); }

void ToggleDebugWindow() {
  if (DebugWindowOpen)
    DebugWindow::Close();
  else
    DebugWindow::Open(nullptr);
}

// 1 - option swaps 0 and 1; the title is then rebuilt so the cursor-lock hint shows the new state.
void ToggleCursorLock() {
  Screen.ClipMouse(1 - Screen.MouseClipOption);
  SetInfoMode(kInfoModeRebuildTitle);
}

// Rows 9 to 11: the full-screen toggle, the test-play reload and the reset.
void FullScreenReloadAndReset(bool modal) {
  const InputStateRecord& in = InputState;
  // Outside test play F11 only toggles, and only if the settings byte allows it. In test play the
  // byte is not checked: Shift+F11 toggles, and F11 alone reloads the data files or records a
  // request while modal.
  if (in.F11Pressed) {
    if (TestPlayFlag == 0) {
      if (Allowed(kFullScreenAllowedByte)) ToggleFullScreen();
    } else if (in.ShiftHeld) {
      ToggleFullScreen();
    } else if (InModal(modal)) {
      RecordModalResetOrReload();
    } else {
      ReloadDataFiles();
    }
  }
  // F12 needs both the F12Reset option and the settings byte.
  if (in.F12Pressed && FunctionKeySettings.F12Reset != 0 && Allowed(kResetAllowedByte)) {
    if (InModal(modal))
      RecordModalResetOrReload();
    else
      ResetToTitle();
  }
}

// Pressing a Windows key in full screen leads to one scale reset once the window is
// active again.
void RepairScaleAfterWindowsKey() {
  // This runs before the press is recorded below, so the repair happens on a later call at the
  // earliest, and only once the window is active and in full screen.
  if (windowsKeyRestore == 1 && DxIsWindowActive() == 1 && GameIni.WindowModeFlag == 0) {
    DxSetWindowScale(1.0);
    ApplyMouseVisibility();
    windowsKeyRestore = 0;
  }
  if (InputState.WinKeyPressed) windowsKeyRestore = 1;
}

}  // namespace

// Example: a 1920x1080 monitor and an 800x600 screen give min(2.4, 1060/600 ≈ 1.77), which is
// capped to 1.0. A 1280x720 monitor and a 1280x960 screen give min(1.0, 700/960) ≈ 0.729.
double FittingWindowScale() {
  int mw = 0, mh = 0;
  MonitorSize(&mw, &mh);
  // Guards the divisions against a zero or unknown size.
  if (mw <= 0 || mh <= 0 || ScreenWidth <= 0 || ScreenHeight <= 0) return 1.0;
  float f = std::min(static_cast<float>(mw) / ScreenWidth, static_cast<float>(mh - 20) / ScreenHeight);
  if (f > 1.0f) f = 1.0f;
  // No usable monitor size (or one smaller than the frame): a window of scale 1 rather
  // than one of no size.
  if (!(f > 0.0f)) f = 1.0f;
  return f;
}

// When windowed, steps the whole scale up by one if the monitor holds the screen at the next
// scale, or else switches to full screen. From full screen it opens a framed window at the fitting
// scale.
void StepWindowSize() {
  if (GameIni.WindowModeFlag > 0) {
    double sx = 1.0, sy = 1.0;
    DxGetWindowScale(&sx, &sy);
    // The 0.0001 tolerance makes a stored 1.9999 count as scale 2 and not 1.
    const double s = std::floor(sx + 0.0001);
    int mw = 0, mh = 0;
    MonitorSize(&mw, &mh);
    // Example: a 640x480 screen at s = 2 needs a monitor of at least 1926.4 x 1444.8, so a
    // 1920x1080 monitor goes to full screen instead.
    if (mw >= ScreenWidth * (s + 1.01) && mh >= ScreenHeight * (s + 1.01)) {
      GameDisplay.SetScaledFullScreen(false, false);
      GameDisplay.SelectDrawTarget(false);
      DxSetWindowStyle(kFramedWindowStyle);
      DxSetWindowScale(s + 1.0);
      DxApplyWindowCursor();
      MoveWindowOntoDesktop();
    } else {
      GameIni.WindowModeFlag = 0;
      GameDisplay.SetScaledFullScreen(true, false);
      GameDisplay.SelectDrawTarget(false);
    }
    ApplyMouseVisibility();
    return;
  }
  DxRestoreWindow();
  DxSetWindowedMode(1);
  DxApplyWindowCursor();
  DxSetWindowStyle(kFramedWindowStyle);
  DxSetWindowScale(1.001);
  DxSetWindowStyle(kFramedWindowStyle);
  GameDisplay.SetScaledFullScreen(false, false);
  GameDisplay.SelectDrawTarget(false);
  const double f = FittingWindowScale();
  DxSetWindowScale(f - 0.0001);
  DxSetWindowScale(f);
  MoveWindowOntoDesktop();
  GameIni.WindowModeFlag = 1;
}

// Unlike StepWindowSize, leaving full screen goes straight to the fitting scale, and entering it
// needs no size check.
void ToggleFullScreen() {
  if (GameIni.WindowModeFlag > 0) {
    GameDisplay.SetScaledFullScreen(true, false);
    GameDisplay.SelectDrawTarget(false);
    GameIni.WindowModeFlag = 0;
    return;
  }
  DxRestoreWindow();
  DxSetWindowedMode(1);
  DxSetWindowStyle(kFramedWindowStyle);
  GameDisplay.SetScaledFullScreen(false, false);
  GameDisplay.SelectDrawTarget(false);
  ApplyMouseVisibility();
  DxSetWindowScale(FittingWindowScale());
  GameIni.WindowModeFlag = 1;
  DxApplyWindowCursor();
}

// Several keys can act in one call. F9 first toggles the cursor lock (if allowed) and then, in
// test play, opens the variable page.
void ApplyFunctionKeys(bool modal) {
  const InputStateRecord& in = InputState;
  if (in.F2Pressed && FunctionKeySettings.SelectedTextToClipBoardF2 == 1) CopyTextToClipboard();
  if (in.F3Pressed && TestPlayFlag != 0) ToggleDebugWindow();
  if (in.F4Pressed && Allowed(kWindowSizeAllowedByte)) {
    StepWindowSize();
    Screen.ClipMouse(-1);
  }
  if (in.F5Pressed && Allowed(kQualityKeyAllowedByte)) StepQuality();
  if (in.F8Pressed && Allowed(kInfoKeyAllowedByte)) StepInfoMode();
  if (in.F7Pressed && TestPlayFlag != 0) ShowPictureDebugPage();
  if (in.F9Pressed && Screen.MouseClipAllowed != 0) ToggleCursorLock();
  if (in.F9Pressed && TestPlayFlag != 0) ShowVariableDebugPage();
  FullScreenReloadAndReset(modal);
  RepairScaleAfterWindowsKey();
  if (ScreenshotKeyPressed()) TakeScreenshot();
}

// modal is fixed at true, so a reset or reload from here is only ever recorded as a request.
void ApplyResetAndFullScreenKeys() { FullScreenReloadAndReset(true); }
