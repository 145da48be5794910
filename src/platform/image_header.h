// The size of an encoded image read from its header alone, before any pixel is decoded, so
// that a small file declaring a huge image is refused before anything is allocated for it.
//
// The format is told from the first bytes in the order the general image loader tells it,
// so the size read is the size that loader would allocate. Known: PNG, BMP, GIF, JPEG, TIFF,
// WebP, QOI, PNM and PCX. Formats whose size is not read here (ICO and CUR, AVIF, JPEG XL,
// LBM, SVG, XCF, XPM, XV, and anything unknown) answer false: such a file is not decoded.
// Not for use outside src/platform/ (dx_image_header.h is the kit's side).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dx_image_header.h"

namespace dxi {

enum class ImageFormat { kUnknown, kPng, kBmp, kGif, kJpeg, kTiff, kWebp, kQoi, kPnm, kPcx };

struct ImageHeader {
  ImageFormat format = ImageFormat::kUnknown;
  int64_t width = 0;
  int64_t height = 0;
  DxImageRefusal refusal = DxImageRefusal::kNone;  // why the read answered false
};

// True with the format and the largest width and height the file can decode to (a GIF's
// logical screen or any of its frames, whichever is larger); false for an unknown format or a
// header that is damaged, truncated or gives a side below 1, or refused by a bound (its
// `refusal` then names the bound).
bool ReadImageHeader(const void* bytes, size_t size, ImageHeader* out);


}  // namespace dxi
