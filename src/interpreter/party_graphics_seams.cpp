/*
 * Holds the single party-graphics backup and clears it to an empty record whenever game state is
 * reset.
 */
#include "interpreter/party_graphics_seams.h"

#include "foundation/game_state_reset.h"

namespace {
PartyGraphicsBackupRecord backup;
const GameStateRegistrar kPartyBackupReset{"party graphics backup", [] { backup = PartyGraphicsBackupRecord{}; }};
}  // namespace

PartyGraphicsBackupRecord& PartyGraphicsBackup() { return backup; }
