// The events' share of the current frame: the command budget, the frame's clock with the
// map scene's last measured times, a save loaded by a command, the frames one update
// advances, whether the root interpreter runs, and the place of the command being
// processed. The interpreter and the map scene's frame write it; the input, the sound, the
// map, the windows, the pictures, the commands and the reports read it.
#pragma once

#include <array>
#include <cstdint>

// Commands all interpreters together may run in one frame; above it the run loop's
// watchdog reports an endless loop, and setting the count to it stops every interpreter
// for the rest of the frame.
constexpr int kFrameCommandLimit = 5000000;

extern int CommandsThisFrame;   // commands run this frame by all interpreters
extern int FrameUnit;           // 60 / the game's frame rate: a frame's share of a wait
extern bool LoadedThisFrame;    // a command loaded a save in this frame
extern int FrameStep;           // game frames one update advances (1, or more when frames are skipped)

// The frame's clock, on the kit's microsecond clock. The map scene writes the times it
// measures; the variable-plus command (the last update and drawing) and the overlay read
// them. Until the map scene has measured one, a time reads 0.
struct FrameClockRecord {
  int64_t startUs = 0;                     // when the frame began (the run loop's watchdog)
  std::array<int64_t, 5> updateTimesUs{};  // the map scene's update times, newest first
  int64_t drawTimeUs = 0;                  // the last drawn frame's drawing time
};
extern FrameClockRecord FrameClock;

// The place of the command being processed, published by the run loop: -1 where it does
// not apply (outside a map, a map event, a common event or event processing).
extern int ProcessingMapId;
extern int ProcessingMapEventId;
extern int ProcessingCommonEventId;
extern int ProcessingLine;

// FrameUnit from the game's frame rate in frames per second; a rate outside 1 to 60
// counts as 60 (a unit of 1).
void SetFrameUnitFromRate(int framesPerSecond);

// True while the root interpreter runs a list: the player takes no input and starts no
// event, and characters keep still unless moves during events are allowed. The
// interpreter answers it (SetEventRunningQuery, from RegisterInterpreterHooks); without
// an answer no event runs.
bool EventRunning();
void SetEventRunningQuery(bool (*query)());
