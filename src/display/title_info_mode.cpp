/*
 * Holds the title info mode in one file-level value, which a game-data reset returns to the
 * rebuild request.
 */
#include "display/title_info_mode.h"

#include "foundation/game_state_reset.h"

namespace {

int infoMode = kInfoModeRebuildTitle;

const GameStateRegistrar kInfoModeReset{"title info mode", [] { infoMode = kInfoModeRebuildTitle; },
                                        game_state::Scope::kGameData};

}  // namespace

int InfoMode() { return infoMode; }
void SetInfoMode(int mode) { infoMode = mode; }
