// Large inputs the benchmarks share: text of English words, and a noise JPEG frame.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/support/hostile_media.h"

namespace benchinputs {

// Words of English, a line feed now and then, up to `bytes`.
inline std::string Words(size_t bytes) {
  static const std::string kLine = "the quick brown fox jumps over the lazy dog and then there was another theme\n";
  std::string text;
  text.reserve(bytes + kLine.size());
  while (text.size() < bytes) text += kLine;
  text.resize(bytes);
  return text;
}

// A colour JPEG of w x h whose pixels are noise (quality 90): a frame whose decode costs what
// its pixels cost, not the few bytes of a frame with its blocks missing. Empty when it
// cannot be made.
inline testsupport::Bytes NoiseJpeg(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return {};
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + int64_t{y} * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
  }
  testsupport::Bytes out(size_t{64} << 20);
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  const bool saved = IMG_SaveJPG_RW(s, rw, 0, 90) == 0;
  out.resize(saved ? static_cast<size_t>(SDL_RWtell(rw)) : 0);
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

}  // namespace benchinputs
