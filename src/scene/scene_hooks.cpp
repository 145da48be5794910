#include "scene/scene_hooks.h"

#include "display/info_overlay.h"
#include "display/reset_reload.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_values.h"
#include "interpreter/commands_variable_plus.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/parallel_common_event.h"
#include "map/game_map.h"
#include "scene/scene.h"
#include "scene/system_value_effects.h"

namespace {
Game_ScreenSound* LiveRecord() { return &LiveScreenSound; }
int64_t LastUpdateUs() { return SceneTiming.updateTimesUs[1]; }
int64_t LastDrawUs() { return SceneTiming.drawTimeUs; }

void FrameTimes(std::array<int64_t, 5>* updateUs, int64_t* drawUs) {
  *updateUs = SceneTiming.updateTimesUs;
  *drawUs = SceneTiming.drawTimeUs;
}

int CurrentMap() { return GameMap.mapId; }

// The line an interpreter shows: one back while it waits on a called event.
int32_t ShownLine(const Game_EventInterpreter& in) { return in.child ? in.line - 1 : in.line; }

std::vector<ParallelCommonStep> RunningParallelCommons() {
  std::vector<ParallelCommonStep> steps;
  for (const ParallelCommonEvent& p : ParallelCommonEvents)
    if (p.interpreter && p.interpreter->Commands()) steps.push_back({p.interpreter->commonEventId, p.interpreter->line});
  return steps;
}

std::vector<EventChainStep> RunningChain() {
  std::vector<EventChainStep> steps;
  const Game_EventInterpreter* in = &RootInterpreter();
  if (!in->Commands()) return steps;
  for (; in; in = in->child.get()) steps.push_back({in->mapEventId, in->commonEventId, ShownLine(*in)});
  return steps;
}
}  // namespace

void RegisterSceneHooks() {
  SetSystemValueHooks({LiveRecord, ReadSystemVariable, WriteSystemVariable, ReadSystemString,
                       WriteSystemString, WriteSystemValue});
  variable_plus::SetFrameTimingReader({LastUpdateUs, LastDrawUs});
  InfoOverlayHooks = {FrameTimes, CurrentMap, RunningParallelCommons, RunningChain};
  ResetReloadHooks.reloadGameData = ReloadGameData;
}
