#include "scene/scene_hooks.h"

#include "display/error_box.h"
#include "foundation/error_report.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_values.h"
#include "scene/function_keys.h"
#include "scene/info_overlay.h"
#include "scene/reset_reload.h"
#include "scene/system_value_effects.h"

namespace {
Game_ScreenSound* LiveRecord() { return &LiveScreenSound; }

// The error box's key wait with the function keys of a modal screen in each round.
void WaitForErrorBoxKeyWithFunctionKeys() {
  WaitForErrorBoxKey([] { ApplyFunctionKeys(true); });
}
}  // namespace

void RegisterSceneHooks() {
  SetSystemValueHooks({LiveRecord, ReadSystemVariable, WriteSystemVariable, ReadSystemString,
                       WriteSystemString, WriteSystemValue});
  ReportHooks.waitForKey = WaitForErrorBoxKeyWithFunctionKeys;
}
