/*
 * Opens, refreshes and closes the debug window through the platform layer and handles its events.
 * Open places the window just right of the scaled game window and empties the log. Refresh chunks
 * the log and shows its tail, and ProcessEvents saves the log, stores a new size in
 * FunctionKeySettings or closes the window.
 */
#include "foundation/debug_window.h"
#include "foundation/game_state_reset.h"

#include "foundation/function_key_options.h"
#include "foundation/text_encoding.h"
#include "platform/debug_window_platform.h"
#include "platform/dx.h"

namespace {
bool processing = false;  // a save report pumps messages: no second save from inside it
GameScreenAreaFn screenArea = nullptr;

// Uses the registered callback when there is one; otherwise it asks the kit for the screen size
// and the desktop width, and the desktop height is discarded.
void GameScreenArea(int* width, int* height, int* desktopWidth) {
  if (screenArea) {
    screenArea(width, height, desktopWidth);
    return;
  }
  DxGetScreenSize(width, height);
  int desktopHeight = 0;
  DxGetDesktopSize(desktopWidth, &desktopHeight);
}
}  // namespace

void SetDebugWindowScreenArea(GameScreenAreaFn fn) { screenArea = fn; }

namespace DebugWindow {

void Open(void*) {
  if (!DebugWindowPlatformExists()) {
    int screenWidth = 0, screenHeight = 0, desktopWidth = 0;
    GameScreenArea(&screenWidth, &screenHeight, &desktopWidth);
    int gx = 0, gy = 0, gw = screenWidth, gh = screenHeight;
    DxGetWindowOrigin(&gx, &gy);
    double sx = 1.0, sy = 1.0;
    DxGetWindowScale(&sx, &sy);
    // The game window's outer size is the screen size times the window scale: a 640-wide screen at
    // scale 1.5 is 960 wide, which gives x = gx + 962.
    gw = static_cast<int>(screenWidth * sx);
    gh = static_cast<int>(screenHeight * sy);
    int x = gx + gw + 2;
    // Keeps at least 200 pixels of the debug window on the desktop when the game window reaches
    // the right edge.
    if (x > desktopWidth - 200) x = desktopWidth - 200;
    const FunctionKeyOptions& o = FunctionKeySettings;
    const int w = o.DebugWindowWidth > 0 ? o.DebugWindowWidth : 260;
    // Saved sizes take precedence; otherwise the width is 260 and the height matches the game
    // window, or is 480 when that is 150 or less.
    const int h = o.DebugWindowHeight > 0 ? o.DebugWindowHeight : (gh > 150 ? gh : 480);
    // The window's own labels (they are not engine messages).
    DebugWindowPlatformCreate("デバッグウィンドウ", " F3:デバッグウィンドウ切換", "ログ保存", x, gy, w, h,
                              DxGetMainWindow());
  }
  // This also runs when the window already existed, so a repeated Open empties the log too.
  ClearDebugText();
  DebugTextChanged = 1;
  DebugWindowOpen = 1;
}

void Close() {
  DebugWindowOpen = 0;
  DebugWindowPlatformDestroy();
}

void Refresh() {
  if (DebugWindowOpen == 1) {
    MoveDebugTextToChunks();
    if (DebugWindowPlatformExists()) DebugWindowPlatformSetText(WideToUtf8(ShownDebugText().c_str()));
  }
  DebugTextChanged = 0;
}

void ProcessEvents() {
  if (!DebugWindowPlatformExists() || processing) return;
  DebugWindowEvents e = DebugWindowPlatformTakeEvents();
  if (e.resized) {
    // The new outer size is written straight into the settings, so the next window that is created
    // uses it.
    DebugWindowPlatformGetOuterSize(&FunctionKeySettings.DebugWindowWidth, &FunctionKeySettings.DebugWindowHeight);
    DebugWindowPlatformRedraw();
  }
  if (e.saveClicked) {
    processing = true;
    // Running while inactive stays on through the save and its report, then goes back to the
    // setting's value.
    DxSetRunWhileInactive(1);
    SaveDebugLog();
    DxSetRunWhileInactive(FunctionKeySettings.RunWhileInactive);
    processing = false;
  }
  // Close is handled last, so a save clicked in the same batch of events still runs.
  if (e.closeRequested) Close();
}

}  // namespace DebugWindow

namespace {
// Resets with the game data; the debug text itself is cleared by its own registrar.
const GameStateRegistrar kDebugWindowReset{"debug window", [] {
  DebugWindow::Close();
}, game_state::Scope::kGameData};
}  // namespace
