// The PNG decoder on any bytes: a damaged, truncated or oversized file fails without a
// crash, a hang or an unbounded allocation, and a decoded one fills its whole canvas.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_common.h"
#include "platform/png_image.h"

namespace {

dxi::PngCanvas Canvas(void* owner, int w, int h) {
  auto* pixels = static_cast<std::vector<uint32_t>*>(owner);
  pixels->assign(static_cast<size_t>(w) * h, 0);
  return dxi::PngCanvas{pixels->data(), static_cast<size_t>(w)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = FuzzBytes(data, size);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  // The limits of an image on a common renderer.
  const dxi::PngOutcome outcome =
      dxi::DecodePng(bytes.data(), bytes.size(), dxi::PngLimits{4096, int64_t{4096} * 4096}, Canvas, &pixels, &w, &h);
  if (outcome == dxi::PngOutcome::kDecoded && pixels.size() != static_cast<size_t>(w) * h) std::abort();
  return 0;
}
