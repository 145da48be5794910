// What the benchmarks share: the kit started headless, and a benchmark skipped when it
// does not start.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/dx.h"

namespace benchsupport {

// Starts the kit with a hidden window on the offscreen video driver and the dummy sound
// driver (unless the environment names others), at the given game screen size. A kit
// that is already running is kept as it is. False when the kit cannot start.
inline bool StartHeadlessKit(int width = 640, int height = 480) {
  if (DxIsInitialized()) return true;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  DxInitOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  return DxInit(o) == 0;
}

// `started` as it is; when false the benchmark is marked as skipped.
inline bool Started(benchmark::State& state, bool started) {
  if (!started) state.SkipWithError("kit did not start");
  return started;
}

}  // namespace benchsupport
