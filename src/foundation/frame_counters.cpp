#include "foundation/frame_counters.h"
#include "foundation/game_state_reset.h"

#include "foundation/function_key_options.h"
#include "platform/dx.h"

int SecondStartMs = 0;
int64_t BackgroundTimeMs = 0;
FrameCounterHooks FrameHooks;

namespace {

struct Counters {
  bool started = false;
  int passCount = 0;
  int ring[2] = {0, 0};
  int ringIndex = 0;
  int64_t windowStart = 0;
  int64_t secondStart = 0;     // on the tick's scale, moved on past background time
  int64_t backgroundSeen = 0;  // background time already taken into account
  bool inactive = false;
  int64_t inactiveSince = 0;
  int published = 0;           // the SecondStartMs value last published
};
Counters counters;

constexpr double kQualityFactors[3] = {1.0, 0.5, 0.25};

bool ClockStopsInBackground() { return FrameHooks.clockStopsInBackground && FrameHooks.clockStopsInBackground(); }

// The game can write SecondStartMs (a system variable): the second's start moves by as much
// as the written value differs from the one published.
void AdoptWrittenSecondStart() {
  if (!counters.started || SecondStartMs == counters.published) return;
  counters.secondStart += static_cast<int64_t>(SecondStartMs) - counters.published;
  counters.published = SecondStartMs;
}

}  // namespace

void NoteWindowActivity(bool active, int64_t nowMs) {
  if (!active) {
    if (!counters.inactive) {
      counters.inactive = true;
      counters.inactiveSince = nowMs;
    }
    return;
  }
  if (counters.inactive) {
    if (nowMs > counters.inactiveSince) BackgroundTimeMs += nowMs - counters.inactiveSince;
    counters.inactive = false;
  }
}

int64_t BackgroundTimeAt(int64_t nowMs) {
  int64_t b = BackgroundTimeMs;
  if (counters.inactive && nowMs > counters.inactiveSince) b += nowMs - counters.inactiveSince;
  return b;
}

int UpdateFrameCounters(bool count) {
  const int64_t now = DxGetTickMs64();
  const int64_t background = BackgroundTimeAt(now);
  AdoptWrittenSecondStart();  // (before the first call a written value is not kept)
  if (!counters.started) {
    counters.started = true;
    counters.windowStart = now;
    counters.secondStart = now;
    counters.backgroundSeen = background;  // time spent in the background before the first call never counts
  }
  if (count) {
    ++counters.passCount;
    if (now - counters.windowStart >= 500) {
      counters.ring[counters.ringIndex] = counters.passCount;
      counters.ringIndex = (counters.ringIndex + 1) % 2;
      counters.passCount = 0;
      counters.windowStart = now;
    }
  }
  // Background time since the last call moves the second's start on, so that the clock
  // stops while the window is inactive (newer games only).
  const int64_t newBackground = background - counters.backgroundSeen;
  counters.backgroundSeen = background;
  if (ClockStopsInBackground() && newBackground > 0) counters.secondStart += newBackground;
  if (now - counters.secondStart >= 1000) {
    const int64_t n = (now - counters.secondStart) / 1000;
    if (FrameHooks.addElapsedSeconds) FrameHooks.addElapsedSeconds(static_cast<int>(n));
    counters.secondStart += n * 1000;
  }
  SecondStartMs = static_cast<int>(counters.secondStart & 0x7FFFFFFF);
  counters.published = SecondStartMs;
  const int fps = counters.ring[0] + counters.ring[1];
  if (FrameHooks.publishInternalFps) FrameHooks.publishInternalFps(fps);
  return fps;
}

int MillisecondsIntoSecond() {
  if (!counters.started) return 0;
  AdoptWrittenSecondStart();
  const int64_t now = DxGetTickMs64();
  int64_t into = now - counters.secondStart;
  if (ClockStopsInBackground()) into -= BackgroundTimeAt(now) - counters.backgroundSeen;
  if (into < 0) return 0;
  return into > 1999 ? 1999 : static_cast<int>(into);
}

void SetSecondStartTick(int64_t tickMs) {
  // The same path as a direct write of SecondStartMs: the start moves by the difference.
  SecondStartMs = static_cast<int>(tickMs & 0x7FFFFFFF);
  AdoptWrittenSecondStart();
}

void SetQualityMode(int mode) {
  if (mode < 0) mode = 0;
  if (mode > 2) mode = 2;
  FunctionKeySettings.FrameSkip = mode;
  if (FrameHooks.publishQuality) FrameHooks.publishQuality(mode, static_cast<float>(kQualityFactors[mode]));
}

void ResetFrameCounters() {
  counters = Counters{};
  SecondStartMs = 0;
  BackgroundTimeMs = 0;
  DxSetFocusHandler(NoteWindowActivity);
}

namespace {
const GameStateRegistrar kFrameCountersReset{"frame counters", [] {
  ResetFrameCounters();
}};
}  // namespace
