#include "text/frame_layout.h"

#include <cstddef>

#include "text/frame_share.h"

namespace {

// The layout goes in steps of this many bytes while the frame's share lasts.
constexpr size_t kLayoutBytesPerStep = size_t{64} << 10;

}  // namespace

bool LayOutForAFrame(TextRenderer& r) {
  const TextFrameShare share;
  // A share of steps is laid out as one step of their bytes: the renderer compares the text
  // once a call.
  if (share.Steps() > 0) return r.LayOut(kLayoutBytesPerStep * size_t(share.Steps()));
  return r.LayOut(kLayoutBytesPerStep, share.End());
}
