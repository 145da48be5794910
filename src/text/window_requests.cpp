/*
 * Holds the one shared window request record and registers a named callback that restores it to
 * its defaults.
 */
#include "text/window_requests.h"

#include "foundation/game_state_reset.h"

WindowRequestRecord WindowRequests;

namespace {
// Assigning a fresh record also drops any expansion under way and any waiting interpreter ids.
const GameStateRegistrar kWindowRequestsReset{"window requests", [] { WindowRequests = WindowRequestRecord{}; }};
}  // namespace
