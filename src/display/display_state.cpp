#include "display/display_state.h"
#include "foundation/game_state_reset.h"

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

namespace {
const GameStateRegistrar kDisplayReset{"display", [] {
  GameDisplay = DisplayState();
}};
}  // namespace
