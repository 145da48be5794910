#include "display/display_state.h"
#include "foundation/game_state_reset.h"

#include <algorithm>
#include <cstdint>

#include "platform/dx.h"

DisplayState GameDisplay;

void DisplayState::SetScaledFullScreen(bool on, bool force) {
  if ((scaledFullScreenOn != 0) == on && !force) return;
  if (DxIsInitialized()) DxGetDesktopSize(&monitorWidth, &monitorHeight);
  scaledFullScreenOn = on ? 1 : 0;
}

void DisplayState::SelectDrawTarget(bool clear) {
  if (!DxIsInitialized()) return;
  DxSetRenderTarget(scaledFullScreenOn != 0 && gameBuffer != -1 ? gameBuffer : -1);
  if (clear) DxClearDrawScreen();
}

void DisplayState::Present() {
  if (!DxIsInitialized()) return;
  if (scaledFullScreenOn != 0 && gameBuffer != -1) {
    DxSetRenderTarget(-1);
    DxSetBlendMode(0, 255);
    DxDrawImage(0, 0, gameBuffer, 0);
  }
  DxPresent();
  SelectDrawTarget(false);
}

MonitorFit FitGameToMonitor(int w, int h, int mw, int mh) {
  if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0) return {};
  int64_t fw = int64_t{mh} * w / h, fh = mh;
  if (fw > mw) {
    fh = int64_t{mw} * h / w;
    fw = mw;
  }
  return {static_cast<int>((mw - fw) / 2), static_cast<int>((mh - fh) / 2), static_cast<int>((fw + mw) / 2),
          static_cast<int>((fh + mh) / 2)};
}

void MonitorPointToGame(int w, int h, int mw, int mh, int* x, int* y) {
  if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0) return;
  const int64_t fw = int64_t{mh} * w / h;
  if (fw < mw) {
    *x = static_cast<int>((*x - (mw - fw) / 2) * w / std::max<int64_t>(fw, 1));
    *y = static_cast<int>(int64_t{*y} * h / mh);
  } else {
    const int64_t fh = std::max<int64_t>(int64_t{mw} * h / w, 1);
    *x = static_cast<int>(int64_t{*x} * w / mw);
    *y = static_cast<int>((*y - (mh - fh) / 2) * h / fh);
  }
}

namespace {
const GameStateRegistrar kDisplayReset{"display", [] {
  GameDisplay = DisplayState();
}};
}  // namespace
