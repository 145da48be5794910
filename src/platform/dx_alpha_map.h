// A still image's pixels kept on this side, and which of them are fully opaque and which fully
// transparent, one bit each. A draw of a part that is opaque throughout needs no blending (and
// may be copied here); a draw of a part that is transparent throughout changes nothing under
// the blends that lay the source over the target. Not for use outside src/platform/.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace dxi {

enum class AlphaCover : uint8_t { Unknown, Mixed, Opaque, Transparent };

class AlphaMap {
 public:
  // Keeps ARGB8888 pixels (premultiplied, as the texture holds them).
  explicit AlphaMap(SDL_Surface* argb);
  // The cover of `part`, which lies inside the image; an empty part is mixed.
  AlphaCover Cover(const SDL_Rect& part) const;
  const uint32_t* Row(int y) const { return &pixels_[static_cast<size_t>(y) * width_]; }

 private:
  int width_ = 0, height_ = 0, words_ = 0;  // words_: 64-bit words per row
  std::vector<uint64_t> opaque_;            // alpha 255
  std::vector<uint64_t> shown_;             // alpha above 0
  std::vector<uint32_t> pixels_;
};

}  // namespace dxi
