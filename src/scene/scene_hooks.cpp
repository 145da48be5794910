#include "scene/scene_hooks.h"

#include "display/game_screen_sound.h"
#include "gamedata/system_values.h"
#include "scene/system_value_effects.h"

namespace {
Game_ScreenSound* LiveRecord() { return &LiveScreenSound; }
}  // namespace

void RegisterSceneHooks() {
  SetSystemValueHooks({LiveRecord, ReadSystemVariable, WriteSystemVariable, ReadSystemString,
                       WriteSystemString, WriteSystemValue});
}
