/*
 * Defines the live screen-and-sound state and registers a reset that puts back a
 * default-constructed record.
 */
#include "display/game_screen_sound.h"
#include "foundation/game_state_reset.h"

Game_ScreenSound LiveScreenSound;

namespace {
const GameStateRegistrar kScreenAndSoundReset{"screen and sound", [] {
  LiveScreenSound = Game_ScreenSound{};
}};
}  // namespace
