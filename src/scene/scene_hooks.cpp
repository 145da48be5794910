#include "scene/scene_hooks.h"

#include "display/game_screen_sound.h"
#include "gamedata/system_values.h"
#include "interpreter/commands_variable_plus.h"
#include "scene/scene.h"
#include "scene/system_value_effects.h"

namespace {
Game_ScreenSound* LiveRecord() { return &LiveScreenSound; }
int64_t LastUpdateUs() { return SceneTiming.updateTimesUs[1]; }
int64_t LastDrawUs() { return SceneTiming.drawTimeUs; }
}  // namespace

void RegisterSceneHooks() {
  SetSystemValueHooks({LiveRecord, ReadSystemVariable, WriteSystemVariable, ReadSystemString,
                       WriteSystemString, WriteSystemValue});
  variable_plus::SetFrameTimingReader({LastUpdateUs, LastDrawUs});
}
