// Waiting for the screen's transitions and the move-location command (see the header).
#include "display/event_screen_seams.h"

#include "display/screen.h"
#include "foundation/game_state_reset.h"
#include "map/game_map.h"

namespace {
bool mapDrawingFrozen = false;
const GameStateRegistrar kEventScreenSeamsReset{"event screen seams", [] { mapDrawingFrozen = false; }};
}  // namespace

bool TransitionHoldsEvents() { return false; }
bool TransferToOtherMapPending() {
  return Screen.transferPending && Screen.transferMapId != GameMap.mapId;
}
void SetMapDrawingFrozen(bool frozen) { mapDrawingFrozen = frozen; }
bool MapDrawingFrozen() { return mapDrawingFrozen; }
