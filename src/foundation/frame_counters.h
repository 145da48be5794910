// The frame counters (internal frame rate, the whole-second play clock) and the quality mode.
#pragma once

#include <cstdint>

// The tick (31 bits) at which the current whole second of the play clock began. The game may
// write it; the counters take the change into account at their next call.
extern int SecondStartMs;
// Total time the game window has been in the background, in milliseconds. Written only by
// NoteWindowActivity, which the input layer calls as the focus changes.
extern int64_t BackgroundTimeMs;

// Records that the game window became active or inactive at the given tick. An inactive
// stretch is added to BackgroundTimeMs when the window becomes active again.
void NoteWindowActivity(bool active, int64_t nowMs);
// BackgroundTimeMs plus the background stretch that is still running at nowMs.
int64_t BackgroundTimeAt(int64_t nowMs);

// Counts one pass of the scene loop (when count is set), closes half-second windows and
// advances ElapsedSeconds; answers InternalFps. The play clock never runs backwards; from
// game-data version 334 on it stops while the window is in the background.
int UpdateFrameCounters(bool count);
// Milliseconds into the current second of the play clock, 0..1999.
int MillisecondsIntoSecond();
// Moves the start of the current second to the given tick (the game's own setting);
// before the first UpdateFrameCounters the first call sets it again.
void SetSecondStartTick(int64_t tickMs);
// Quality mode 0..2 (clamped): QualityMode, FrameSkip and QualityFactor (1, 0.5, 0.25).
void SetQualityMode(int mode);
// Back to the state before the first call (start-up and tests).
void ResetFrameCounters();

// What the counters need from the floors above. Each owner fills its fields from its
// start-up registration; a field left nullptr keeps the default written beside it.
struct FrameCounterHooks {
  // True when the play clock stops while the window is in the background (newer game
  // data). Game data. Default: false, the clock runs on.
  bool (*clockStopsInBackground)() = nullptr;
  // Adds whole seconds to the play clock of the live state. Display. Default: nothing.
  void (*addElapsedSeconds)(int seconds) = nullptr;
  // Publishes the internal frame rate. Display. Default: nothing.
  void (*publishInternalFps)(int fps) = nullptr;
  // Publishes the quality mode (0..2) and its share of frames drawn. Display.
  // Default: nothing.
  void (*publishQuality)(int mode, float factor) = nullptr;
};
extern FrameCounterHooks FrameHooks;
