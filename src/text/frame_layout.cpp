#include "text/frame_layout.h"

#include <chrono>
#include <cstddef>

namespace {

// The layout goes in steps of this many bytes while the frame's share lasts.
constexpr size_t kLayoutBytesPerStep = size_t{64} << 10;
constexpr std::chrono::milliseconds kLayoutTimePerFrame{20};

}  // namespace

bool LayOutForAFrame(TextRenderer& r) {
  return r.LayOut(kLayoutBytesPerStep, std::chrono::steady_clock::now() + kLayoutTimePerFrame);
}
