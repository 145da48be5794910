/*
 * Holds the display state that drawing, presenting and mouse input share. GameDisplay switches
 * between a window of the game's size and a scaled full screen. In the scaled mode frames are
 * drawn into GameBuffer, and each Present stretches that buffer onto the monitor inside the
 * rectangle FitGameToMonitor computes. SelectDrawTarget and Present pick the game buffer only
 * while the mode is on and the buffer exists, and the back screen otherwise. Before the kit is
 * initialised, switching modes only records the flags. One registrar resets the display record
 * with the game data, and a second clears WindowCloseBlocked.
 */
#include "display/display_state.h"

#include <algorithm>
#include <cstdint>

#include "foundation/game_state_reset.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "platform/dx_system.h"
#include "sound_input/game_ini_settings.h"

Display GameDisplay;
MonitorList GameMonitors;
int WindowMaximised = 0;
int WindowCloseBlocked = 0;
int ScreenCopySetting = -1;

namespace {
bool KitReady() { return DxIsInitialized(); }
}  // namespace

void Display::SetScaledFullScreen(bool on, bool force) {
  // Asking for the mode already in effect returns at once unless forced.
  if ((ScaledFullScreenOn != 0) == on && !force) return;
  if (!KitReady()) {
    // Before the kit is up only the flags change; no screen mode, buffer or window is touched.
    ScaledFullScreenOn = on ? 1 : 0;
    WindowMaximised = ScaledFullScreenOn;
    return;
  }
  DxGetDesktopInfo(&MonitorWidth, &MonitorHeight);
  if (on) {
    WindowMaximised = 1;
    if (!force) {
      DxSetWindowStyle(2);
      DxSetWindowResizable(0, 0);
    }
    DxSetScreenMode(MonitorWidth, MonitorHeight);
    // The old buffer is closed before the new one is made, so a forced call does not leave a
    // second render target open.
    if (GameBuffer != -1) DxCloseHandle(GameBuffer);
    // The buffer keeps the game's size while the kit's screen now has the monitor's size.
    GameBuffer = DxCreateRenderTarget(ScreenWidth, ScreenHeight, 0);
    if (!force) {
      // A scale that differs first, so that the kit applies the scale of 1.
      DxSetWindowScale(1.0001);
      DxSetWindowScale(1.0);
    }
    int fx = 0, fy = 0;
    DxGetWindowFrameOffset(&fx, &fy);
    // Moving by the negated frame offset puts the client area's top-left corner at the monitor's
    // origin.
    DxMoveWindowTo(-fx, -fy);
    DxSetWindowStacking(3);
    DxSetWindowClientSize(MonitorWidth, MonitorHeight);
    ScaledFullScreenOn = 1;
    return;
  }
  WindowMaximised = 0;
  DxSetScreenMode(ScreenWidth, ScreenHeight);
  // The last frame stays on the screen while the window changes.
  if (GameBuffer != -1) {
    DxSetRenderTarget(-2);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxDrawImage(0, 0, GameBuffer, 0);
    DxCloseHandle(GameBuffer);
    GameBuffer = -1;
  }
  DxSetRenderTarget(-2);
  DxSetWindowResizable(1, 1);
  DxSetWindowClientSize(ScreenWidth, ScreenHeight);
  // Centred on the desktop; for example, a 640x480 game on a 1920x1080 desktop goes to (640, 300).
  DxMoveWindowTo((DesktopWidth - ScreenWidth) / 2, (DesktopHeight - ScreenHeight) / 2);
  DxSetWindowStacking(0);
  // ScreenCopySetting 1 gives copy option 0, and any other value, including -1 before start-up
  // sets it, gives 1.
  DxSetScreenCopyOption(ScreenCopySetting == 1 ? 0 : 1);
  ScaledFullScreenOn = 0;
}

void Display::SelectDrawTarget(bool clear) {
  if (!KitReady()) return;
  // The game buffer is used only when the mode is on and the buffer exists; otherwise the back
  // screen (-2).
  DxSetRenderTarget(ScaledFullScreenOn != 0 && GameBuffer != -1 ? GameBuffer : -2);
  if (clear) DxClearDrawScreen();
}

void Display::Present() {
  if (!KitReady()) return;
  // In a window, or in the scaled mode without a buffer, this is a plain present, after which the
  // back screen is selected again for the next frame.
  if (ScaledFullScreenOn == 0 || GameBuffer == -1) {
    DxPresent();
    SelectDrawTarget(false);
    return;
  }
  // Reads the monitor size here if nothing has read it yet.
  if (MonitorWidth == -1) DxGetDesktopInfo(&MonitorWidth, &MonitorHeight);
  const MonitorFit fit = FitGameToMonitor(ScreenWidth, ScreenHeight, MonitorWidth, MonitorHeight);
  // The game buffer goes straight onto the monitor between black bars: on a software
  // rasteriser a pass over the monitor's pixels costs more than the game's frame.
  const int sampling = LiveSystemSlots.value[SystemSlots::kScreenCopySetting] == 1 ? 1 : 0;
  // The next frame starts with the draw state a present leaves in this mode.
  DxResetDrawArea();
  DxSetDrawTint(255, 255, 255);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxSetSampling(sampling);
  DxPresentImage(GameBuffer, fit.x1, fit.y1, fit.x2, fit.y2, sampling);
  // Drawing for the next frame goes back into the game buffer.
  DxSetRenderTarget(GameBuffer);
}

void Display::MapMousePoint(int* x, int* y) const { ReadMousePoint(ShownOn(), x, y); }

void Display::PlaceMouse(int x, int y) const {
  if (ScaledFullScreenOn != 0 && MonitorWidth > 0 && MonitorHeight > 0 && ScreenWidth > 0 && ScreenHeight > 0) {
    const MonitorFit fit = FitGameToMonitor(ScreenWidth, ScreenHeight, MonitorWidth, MonitorHeight);
    // Maps game pixels into the fit rectangle in 64 bits. For example, a 640x480 game on 1920x1080
    // fits into (240,0)-(1680,1080), so x=320 becomes 240+320*1440/640 = 960.
    const int64_t mx = fit.x1 + int64_t{x} * (fit.x2 - fit.x1) / ScreenWidth;
    const int64_t my = fit.y1 + int64_t{y} * (fit.y2 - fit.y1) / ScreenHeight;
    x = static_cast<int>(std::clamp<int64_t>(mx, INT32_MIN, INT32_MAX));
    y = static_cast<int>(std::clamp<int64_t>(my, INT32_MIN, INT32_MAX));
  }
  DxSetMousePosition(x, y);
}

MonitorFit FitGameToMonitor(int w, int h, int mw, int mh) {
  // Any size that is zero or negative gives the empty rectangle (0,0)-(0,0).
  if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0) return {};
  // Fits the height first and, if that is too wide, fits the width instead. For example, 800x600
  // on 1280x720 gives fw = 960, which is not above 1280, so the bars go left and right around
  // (160,0)-(1120,720).
  int64_t fw = int64_t{mh} * w / h, fh = mh;
  if (fw > mw) {
    fh = int64_t{mw} * h / w;
    fw = mw;
  }
  return {static_cast<int>((mw - fw) / 2), static_cast<int>((mh - fh) / 2), static_cast<int>((fw + mw) / 2),
          static_cast<int>((fh + mh) / 2)};
}

void ReapplyScaledFullScreen() {
  // Acts only when WindowModeFlag is 0, the scaled full screen, and the kit is up.
  if (GameIni.WindowModeFlag != 0 || !KitReady()) return;
  DxSetRenderTarget(-2);
  DxClearDrawScreen();
  DxPresent();
  // Forced, so the screen mode, buffer and window size are applied again although the flag is
  // already on, while the style and scale stay as they are.
  GameDisplay.SetScaledFullScreen(true, true);
  GameDisplay.SelectDrawTarget(true);
}

bool AddMonitor(MonitorList& list, const DxMonitorRect& monitor) {
  // With a negative count or a full list, the monitor is dropped and true is still returned.
  if (list.count >= 0 && static_cast<size_t>(list.count) < list.rects.size())
    list.rects[static_cast<size_t>(list.count++)] = monitor;
  return true;
}

void EnumerateMonitors(MonitorList& list) {
  for (const DxMonitorRect& m : DxGetMonitors())
    if (!AddMonitor(list, m)) break;
}

int MainWindowHook(int message) {
  switch (message) {
    case DX_WINDOW_MAXIMISED: WindowMaximised = 1; return 0;
    case DX_WINDOW_RESTORED: WindowMaximised = 0; return 0;
    // Answering 1 keeps the window open while WindowCloseBlocked is non-zero.
    case DX_WINDOW_CLOSE: return WindowCloseBlocked != 0 ? 1 : 0;
    default: return 0;
  }
}

namespace {
// The window's mode is no play state: a return to the title keeps it.
const GameStateRegistrar kDisplayReset{"display", [] {
  // Leaving the scaled mode first draws the last frame to the back screen and closes the buffer
  // before the record is replaced.
  if (GameDisplay.ScaledFullScreenOn != 0) GameDisplay.SetScaledFullScreen(false, false);
  // A buffer still open is closed only when the kit can take the call.
  if (GameDisplay.GameBuffer != -1 && DxIsInitialized()) DxCloseHandle(GameDisplay.GameBuffer);
  GameDisplay = Display();
  GameMonitors = MonitorList();
  WindowMaximised = 0;
  ScreenCopySetting = -1;
}, game_state::Scope::kGameData};
// Registered with no scope argument, unlike the display reset, which is tied to the game data.
const GameStateRegistrar kWindowCloseReset{"window close", [] { WindowCloseBlocked = 0; }};
}  // namespace
