// Waiting for the screen's transitions and the move-location command (see the header).
#include "display/event_screen_seams.h"

#include "foundation/game_state_reset.h"

namespace {
bool mapDrawingFrozen = false;
const GameStateRegistrar kEventScreenSeamsReset{"event screen seams", [] { mapDrawingFrozen = false; }};
}  // namespace

bool TransitionHoldsEvents() { return false; }
bool TransferToOtherMapPending() { return false; }
void SetMapDrawingFrozen(bool frozen) { mapDrawingFrozen = frozen; }
bool MapDrawingFrozen() { return mapDrawingFrozen; }
