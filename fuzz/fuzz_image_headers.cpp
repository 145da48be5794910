// Image headers on any bytes, through every decoder path: the header reader never reads past
// the bytes or answers a side below 1, and a file it sizes within the bounds decodes (as an
// image and as a soft image, PNG by the PNG decoder, the rest by the general loader) to no
// more than the size its header gives. The kit runs headless once per process.
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/image_size_check.h"
#include "fuzz_common.h"
#include "platform/dx.h"
#include "platform/dx_image_header.h"

namespace {

// Decoding is the slow part: the fuzzer decodes only images of up to a million pixels (the
// bounds of larger ones are checked by the tests).
constexpr int64_t kMostFuzzedPixels = 1 << 20;

void StartKit() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The graphics driver keeps a few allocations of its start-up for good.
  __lsan_disable();
  DxInitOptions o;
  o.width = 64;
  o.height = 64;
  o.hidden = true;
  if (DxInit(o) != 0) std::abort();
  __lsan_enable();
}

void CheckDecoded(int w, int h, int64_t headerW, int64_t headerH) {
  if (w < 1 || h < 1 || w > headerW || h > headerH) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (StartKit(), true);
  (void)started;
  const std::vector<uint8_t> bytes = FuzzBytes(data, size);
  int64_t w = 0, h = 0;
  if (DxReadImageHeader(bytes.data(), bytes.size(), &w, &h) != 0) {
    // Unsized files are never decoded.
    if (DxLoadImage(bytes.data(), bytes.size()) != -1 || DxLoadSoftImage(bytes.data(), bytes.size()) != -1) std::abort();
    return 0;
  }
  if (w < 1 || h < 1) std::abort();
  const int64_t side = MaxDecodedImageSide();
  if (w > side || h > side || w * h > MaxDecodedImagePixels() || w * h > kMostFuzzedPixels) return 0;
  const int image = DxLoadImage(bytes.data(), bytes.size());
  if (image != -1) {
    int iw = 0, ih = 0;
    DxGetImageSize(image, &iw, &ih);
    CheckDecoded(iw, ih, w, h);
    DxCloseHandle(image);
  }
  const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
  if (soft != -1) {
    int sw = 0, sh = 0;
    DxGetSoftImageSize(soft, &sw, &sh);
    CheckDecoded(sw, sh, w, h);
    DxDeleteSoftImage(soft);
  }
  return 0;
}
