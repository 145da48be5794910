/*
 * Holds the screen and desktop sizes with their start values, which a registered game-data reset
 * restores until start-up sets them again.
 */
#include "gamedata/screen_size.h"

#include "foundation/game_state_reset.h"

int ScreenWidth = 640;
int ScreenHeight = 480;
int ScreenScale = 1;
int DesktopWidth = 1920;
int DesktopHeight = 1080;

namespace {
// Start-up sets them from the basic settings.
const GameStateRegistrar kScreenSizeReset{"screen size", [] {
  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenScale = 1;
  DesktopWidth = 1920;
  DesktopHeight = 1080;
}, game_state::Scope::kGameData};
}  // namespace
