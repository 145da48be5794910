#include "foundation/function_key_options.h"

#include "foundation/game_state_reset.h"

FunctionKeyOptions FunctionKeySettings;

namespace {
// The player's settings: kept across a return to the title, like the game data.
const GameStateRegistrar kFunctionKeySettingsReset{"function key settings", [] {
  FunctionKeySettings = FunctionKeyOptions{};
}, game_state::Scope::kGameData};
}  // namespace
