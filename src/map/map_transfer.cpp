/*
 * Holds the one transfer request, which the game-state reset puts back to its defaults, and tests
 * whether it leaves the current map.
 */
#include "map/map_transfer.h"

#include "foundation/game_state_reset.h"
#include "map/game_map.h"

MapTransferRequest MapTransfer;

bool TransferToOtherMapPending() { return MapTransfer.pending && MapTransfer.mapId != GameMap.mapId; }

namespace {
const GameStateRegistrar kMapTransferReset{"map transfer", [] { MapTransfer = MapTransferRequest{}; }};
}  // namespace
