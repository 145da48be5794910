/*
 * Runs the interpreters' part of each frame and sets them up at start-up: the frame's counters are
 * reset, a requested map refresh comes before the root runs, and the parallel common events run
 * last.
 */
#include "interpreter/event_frame.h"

#include "gamedata/frame_state.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/event_runner.h"
#include "map/event_seams.h"
#include "platform/dx.h"

void RunEventFrame() {
  CommandsThisFrame = 0;
  FrameClock.startUs = DxGetTickUs();
  LoadedThisFrame = false;
  LastPlayerStartedEvent = -1;
  if (MapRefreshRequested()) LiveEventRunner().RefreshMapEvents();
  Game_EventInterpreter& root = RootInterpreter();
  root.Run();
  // Auto-run start counts last one frame.
  root.ClearAutoRunCounts();
  RunParallelCommonEvents();
}

void StartEventInterpreters(int framesPerSecond) {
  SetFrameUnitFromRate(framesPerSecond);
  RootInterpreter().Reset(true);
  LiveEventRunner().parallelCommonEvents.clear();
  BuildParallelCommonEvents();
  UpdateParallelCommonEvents();
}
