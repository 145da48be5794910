#include "display/display_hooks.h"

#include "display/game_screen_sound.h"
#include "display/screen.h"
#include "display/system_value_effects.h"
#include "gamedata/database.h"
#include "gamedata/system_values.h"

namespace {

Game_ScreenSound* LiveRecord() { return &LiveScreenSound; }
void EndScene() { SceneNumber = -1; }

}  // namespace

void RegisterDisplayHooks() {
  SetSystemValueHooks(
      {LiveRecord, ReadSystemVariable, WriteSystemVariable, ReadSystemString, WriteSystemString});
  SetDatabaseFailureHooks({EndScene, nullptr});
}
