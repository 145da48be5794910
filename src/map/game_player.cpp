#include "map/game_player.h"

#include "foundation/game_state_reset.h"

Game_Player GamePlayer;

namespace {
const GameStateRegistrar kPlayerReset{"player", [] {
  GamePlayer = Game_Player{};
}};
}  // namespace
