/*
 * Hands the game data its text-code callbacks: DecodeBackslashes as its watch hook,
 * UpgradeTextCodes as its save hook.
 */
#include "text/text_hooks.h"

#include "gamedata/processing_location.h"
#include "gamedata/variable_save.h"
#include "text/text_codes.h"

void RegisterTextHooks() {
  SetWatchTextHooks({DecodeBackslashes});
  SetSaveTextHooks({UpgradeTextCodes});
}
