// What the interpreter benchmarks share: a list run frame by frame to its end.
#pragma once

#include "gamedata/frame_state.h"
#include "interpreter/event_frame.h"
#include "interpreter/event_interpreter.h"

namespace benchsupport {

// Frames of the map's events until the root interpreter stops, at most `limit`; the frames run.
inline int RunEventFramesUntilDone(int limit = 100000) {
  int frames = 0;
  do {
    RunEventFrame();
    ++frames;
  } while (RootInterpreter().Running() && frames < limit);
  return frames;
}

// Frames of one interpreter (its command count starting at 0 each frame) until it stops,
// at most `limit`; the frames run.
inline int RunInterpreterUntilDone(Game_EventInterpreter& in, int limit = 100000) {
  int frames = 0;
  do {
    CommandsThisFrame = 0;
    in.Run();
    ++frames;
  } while (in.Running() && frames < limit);
  return frames;
}

}  // namespace benchsupport
