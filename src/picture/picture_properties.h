// Pieces of the picture properties that stand alone.
#pragma once

#include <cstdint>

// The anchor as a two-digit code: tens horizontal (0 left, 1 centre, 2 right), units
// vertical (0 top, 1 middle, 2 bottom).
int32_t AnchorCode(int32_t anchor);

// A movie's position for the games: its length once a stopped movie is within 25 ms of the
// end, else the position. The frame time is in microseconds; below 1 it counts as 1.
struct MovieTiming {
  int64_t lengthMs = 0;
  int64_t positionMs = 0;
};
MovieTiming MovieTimingOf(int32_t frameTimeUs, int32_t frameCount, int32_t positionMs);
int32_t MoviePositionProperty(const MovieTiming& t, bool playing);
