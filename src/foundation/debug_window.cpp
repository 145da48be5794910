#include "foundation/debug_window.h"
#include "foundation/game_state_reset.h"

#include "display/screen.h"
#include "foundation/text_encoding.h"
#include "platform/debug_window_platform.h"
#include "platform/dx.h"
#include "sound_input/input.h"

namespace {
bool processing = false;  // a save report pumps messages: no second save from inside it
}

namespace DebugWindow {

void Open(void*) {
  if (!DebugWindowPlatformExists()) {
    int gx = 0, gy = 0, gw = ScreenWidth, gh = ScreenHeight;
    DxGetWindowOrigin(&gx, &gy);
    double sx = 1.0, sy = 1.0;
    DxGetWindowScale(&sx, &sy);
    gw = static_cast<int>(ScreenWidth * sx);
    gh = static_cast<int>(ScreenHeight * sy);
    int x = gx + gw + 2;
    if (x > DesktopWidth - 200) x = DesktopWidth - 200;
    const int w = DebugWindow_Width > 0 ? DebugWindow_Width : 260;
    const int h = DebugWindow_Height > 0 ? DebugWindow_Height : (gh > 150 ? gh : 480);
    // The window's own labels (they are not engine messages).
    DebugWindowPlatformCreate("デバッグウィンドウ", " F3:デバッグウィンドウ切換", "ログ保存", x, gy, w, h,
                              DxGetMainWindow());
  }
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
    DebugWindowPlatformGetOuterSize(&DebugWindow_Width, &DebugWindow_Height);
    DebugWindowPlatformRedraw();
  }
  if (e.saveClicked) {
    processing = true;
    DxSetRunWhileInactive(1);
    SaveDebugLog();
    DxSetRunWhileInactive(RunWhileInactiveSetting);
    processing = false;
  }
  if (e.closeRequested) Close();
}

}  // namespace DebugWindow

namespace {
const GameStateRegistrar kDebugWindowReset{"debug window", [] {
  DebugWindow::Close();
}, game_state::Scope::kGameData};
}  // namespace
