/*
 * Holds the two map-scene request flags and clears both whenever game state resets.
 */
#include "map/map_change_flags.h"

#include "foundation/game_state_reset.h"

bool TilesetChanged = false;
bool ReloadSprites = false;

namespace {
const GameStateRegistrar kMapChangeFlagsReset{"map change flags", [] {
  TilesetChanged = false;
  ReloadSprites = false;
}};
}  // namespace
