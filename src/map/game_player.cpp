#include "map/game_player.h"

#include "foundation/game_state_reset.h"

Game_Player GamePlayer;
bool MoveDuringEvents = false;
bool PartyFollowing = false;
int16_t PartySpacing = 1;
int32_t ScrollLock = 0;

namespace {
const GameStateRegistrar kPlayerReset{"player", [] {
  GamePlayer = Game_Player{};
  MoveDuringEvents = false;
  PartyFollowing = false;
  PartySpacing = 1;
  ScrollLock = 0;
}};
}  // namespace
