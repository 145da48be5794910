#include "platform/software_rasterizer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
constexpr int64_t kPixelsPerThread = int64_t{1280} * 1024;
}  // namespace

int SoftwareRasterizerThreads(int64_t largestDisplayPixels, int processors) {
  const int64_t wanted = std::max<int64_t>(1, (largestDisplayPixels + kPixelsPerThread - 1) / kPixelsPerThread);
  return static_cast<int>(std::min<int64_t>(wanted, std::max(1, processors)));
}

void ChooseSoftwareRasterizerThreads() {
  if (std::getenv("LP_NUM_THREADS")) return;
  int64_t largest = 0;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(i, &mode) == 0 && mode.w > 0 && mode.h > 0)
      largest = std::max(largest, int64_t{mode.w} * mode.h);
  }
  // No display known: a full-HD screen.
  if (largest == 0) largest = int64_t{1920} * 1080;
  ::setenv("LP_NUM_THREADS", std::to_string(SoftwareRasterizerThreads(largest, SDL_GetCPUCount())).c_str(), 0);
}
