// PNG files decoded with libpng straight into ARGB8888 pixels (straight alpha), the form
// images and soft images are made from. The pixels are the ones the general image loader
// (SDL2_image, then a conversion to ARGB8888) gives for the same file:
//   - 16-bit samples keep their high byte; 1, 2 and 4-bit grey is scaled to 0-255;
//   - a palette whose transparency table has exactly one fully transparent entry and all
//     others opaque makes that entry alpha 0, other tables give each entry its alpha; an
//     index past the palette is 0 (alpha 0) without a table of several alphas, opaque black
//     with one;
//   - RGB with a transparent colour: pixels of that colour get alpha 0 (for 16-bit samples
//     the colour's low bytes are compared with the pixels' high bytes, as that loader does);
//   - no gamma or colour-space change.
// Grey with a transparent grey value is the one kind left to the general loader.
// Not for use outside src/platform/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dxi {

// Where the pixels go: asked for once the size is known and accepted. `pitch` counts
// pixels; a null `pixels` fails the decode.
struct PngCanvas {
  uint32_t* pixels = nullptr;
  size_t pitch = 0;
};
using PngCanvasMaker = PngCanvas (*)(void* owner, int width, int height);

struct PngLimits {
  int maxSide = 0;        // width and height at most this
  int64_t maxPixels = 0;  // width x height at most this
};

enum class PngOutcome {
  kDecoded,      // the canvas holds the image
  kNotPng,       // no PNG signature: some other loader's file
  kOtherLoader,  // a PNG of the kind left to the general loader
  kFailed,       // damaged, truncated, too large, or no canvas (what the canvas got is undefined)
};

bool LooksLikePng(const void* bytes, size_t size);

// Decodes `bytes`; on kDecoded the canvas maker was called once with the size (also given
// in *width, *height) and the canvas holds every pixel.
PngOutcome DecodePng(const void* bytes, size_t size, const PngLimits& limits, PngCanvasMaker make, void* owner,
                     int* width, int* height);

}  // namespace dxi
