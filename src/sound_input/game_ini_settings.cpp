#include "sound_input/game_ini_settings.h"

#include "foundation/game_state_reset.h"

GameIniSettings GameIni;

namespace {
// The player's settings: kept across a return to the title, like the game data.
const GameStateRegistrar kGameIniReset{"game ini settings", [] {
  GameIni = GameIniSettings{};
}, game_state::Scope::kGameData};
}  // namespace
