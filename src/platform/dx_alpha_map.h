// Which pixels of a still image are fully opaque and which fully transparent, one bit each.
// A draw of a part that is opaque throughout needs no blending; a draw of a part that is
// transparent throughout changes nothing under the blends that lay the source over the target.
// Not for use outside src/platform/.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace dxi {

enum class AlphaCover : uint8_t { Unknown, Mixed, Opaque, Transparent };

class AlphaMap {
 public:
  // Reads the alpha of ARGB8888 pixels.
  explicit AlphaMap(SDL_Surface* argb);
  // The cover of `part`, which lies inside the image; an empty part is mixed.
  AlphaCover Cover(const SDL_Rect& part) const;

 private:
  int width_ = 0, height_ = 0, words_ = 0;  // words_: 64-bit words per row
  std::vector<uint64_t> opaque_;            // alpha 255
  std::vector<uint64_t> shown_;             // alpha above 0
};

}  // namespace dxi
