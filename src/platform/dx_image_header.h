// The kit's header reader for encoded images (platform/image_header.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// The size an encoded image decodes to, from its header alone (nothing is decoded): 0 with the
// sides, -1 for a damaged header or a format whose size is not read. DxLoadImage and
// DxLoadSoftImage decode only files it answers, within the renderer's largest texture side
// (images) or the soft-image bound.
int DxReadImageHeader(const void* bytes, size_t size, int64_t* w, int64_t* h);
