/*
 * Defines the frame globals with their start values and keeps EventRunning behind a function
 * pointer that the interpreter installs. Two resets are registered: the default one clears the
 * frame values, and the game-data one puts FrameStep back to 1.
 */
#include "gamedata/frame_state.h"

#include "foundation/game_state_reset.h"

int CommandsThisFrame = 0;
int FrameUnit = 1;
bool LoadedThisFrame = false;
FrameClockRecord FrameClock;
int FrameStep = 1;
int ProcessingMapId = -1;
int ProcessingMapEventId = -1;
int ProcessingCommonEventId = -1;
int ProcessingLine = -1;

namespace {
bool (*eventRunningQuery)() = nullptr;
}  // namespace

void SetFrameUnitFromRate(int framesPerSecond) {
  // Whole-number division: 30 fps gives 2 and 7 fps gives 8 (60 / 7 truncated), while 0 or 120
  // fall back to 1.
  FrameUnit = framesPerSecond >= 1 && framesPerSecond <= 60 ? 60 / framesPerSecond : 1;
}

bool EventRunning() { return eventRunningQuery != nullptr && eventRunningQuery(); }

void SetEventRunningQuery(bool (*query)()) { eventRunningQuery = query; }

namespace {
const GameStateRegistrar kFrameStateReset{"frame state", [] {
  CommandsThisFrame = 0;
  FrameUnit = 1;
  FrameClock = FrameClockRecord{};
  LoadedThisFrame = false;
  ProcessingMapId = -1;
  ProcessingMapEventId = -1;
  ProcessingCommonEventId = -1;
  ProcessingLine = -1;
}};
// The frame step follows the game data (start-up sets it), so it goes with the game data's reset.
const GameStateRegistrar kFrameStepReset{"frame step", [] { FrameStep = 1; }, game_state::Scope::kGameData};
}  // namespace
