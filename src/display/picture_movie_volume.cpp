/*
 * Maps percents to a kit volume: 50 under 100 gives v = 50, and 10000 - 125000 / 100 = 8750.
 */
#include <algorithm>

#include "display/picture_movie.h"

int32_t MovieKitVolume(int32_t volumePercent, int32_t masterPercent) {
  const int64_t volume = std::clamp(volumePercent, 0, 100);
  const int64_t master = std::clamp(masterPercent, 0, 100);
  const int64_t v = 100 - volume * master / 100;
  return static_cast<int32_t>(10000 - v * v * v / 100);
}
