// Starts the kit headless for a test suite: the offscreen video and dummy audio drivers,
// a hidden window of the given size.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dx.h"

namespace testsupport {

inline void StartHeadlessKit(int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DxInitOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  ASSERT_EQ(DxInit(o), 0);
}

}  // namespace testsupport
