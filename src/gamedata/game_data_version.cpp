/*
 * Defines GameDataVersion at 0 and sets it back to 0 on the game data's reset.
 */
#include "gamedata/game_data_version.h"
#include "foundation/game_state_reset.h"

int GameDataVersion = 0;

namespace {
const GameStateRegistrar kGameDataVersionReset{"game data version", [] {
  GameDataVersion = 0;
}, game_state::Scope::kGameData};
}  // namespace
