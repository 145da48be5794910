#include "display/screen.h"

#include "foundation/game_state_reset.h"
#include "gamedata/game_data_version.h"

ScreenRecord Screen;

void ApplyOldTextFlags() {
  const bool old = GameDataVersion > 0 && GameDataVersion <= 202;
  Screen.oldTextLayout = old ? 1 : 0;
  Screen.oldTextMode = old ? -1 : 0;
}

namespace {
const GameStateRegistrar kScreenReset{"screen", [] {
  Screen.ReleaseBuffers();  // the kit's images the record holds go with it
  Screen = ScreenRecord{};
  ApplyOldTextFlags();
}};
}  // namespace
