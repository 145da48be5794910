// The kit's header reader for encoded images (platform/image_header.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// The bound that refused a header whose sides could otherwise be read.
enum class DxImageRefusal {
  kNone,                // damaged, truncated or a format whose size is not read: no bound
  kFieldNamedTwice,     // a TIFF directory names a size field twice
  kTooManyScans,        // a JPEG of more scans, or of more pixels walked by them, than allowed
  kWorkBufferTooLarge,  // a TIFF's strip or tile buffer past its bounds
};

// The bounds behind those refusals. A JPEG's scans: no encoder's progression makes more than
// a few dozen, and all of them together walk the image that many times. A TIFF's strip or
// tile buffer: up to 16-bit RGBA with four extra 16-bit samples a pixel, and a tile no larger
// than the image (to the next multiple of 16) or kMostTiffTileSide, whichever is larger.
inline constexpr int kMostJpegScans = 64;
inline constexpr int64_t kMostJpegScanPixels = int64_t{16} * 8192 * 8192;
inline constexpr int64_t kMostTiffBitsPerPixel = 128;
inline constexpr int64_t kMostTiffTileSide = 1024;

// The size an encoded image decodes to, from its header alone (nothing is decoded): 0 with the
// sides, -1 for a damaged header, a format whose size is not read or a header refused by a
// bound (*refusal, when given, names the bound; kNone otherwise). DxLoadImage and
// DxLoadSoftImage decode only files it answers, within the renderer's largest texture side
// (images) or the soft-image bound.
int DxReadImageHeader(const void* bytes, size_t size, int64_t* w, int64_t* h, DxImageRefusal* refusal = nullptr);
