#include <algorithm>

#include "picture/picture_movie.h"

int32_t MovieKitVolume(int32_t volumePercent, int32_t masterPercent) {
  // The heard percent is held, not its parts: 150 % under a master of 50 % plays at 75 %.
  const int64_t heard = std::clamp<int64_t>(int64_t{volumePercent} * masterPercent / 100, 0, 100);
  const int64_t v = 100 - heard;
  return static_cast<int32_t>(10000 - v * v * v / 100);
}
