// The opaque and shown bits of a still image, and the cover of a part of it.
#include "platform/dx_alpha_map.h"

namespace dxi {

namespace {

// The bits x0 .. x1 - 1 of a row: `all` asks whether every one is set, otherwise whether any is.
bool RowBits(const uint64_t* row, int x0, int x1, bool all) {
  // Visits every 64-bit word that holds any of the bits x0 .. x1 - 1; with x0 = 60 and x1 = 70
  // that is words 0 and 1.
  for (int w = x0 / 64; w * 64 < x1; ++w) {
    uint64_t mask = ~uint64_t{0};
    // In the first word, bits below x0 are cleared from the mask; with x0 = 60 only bits 60 to 63
    // stay.
    if (w == x0 / 64) mask &= ~uint64_t{0} << (x0 % 64);
    // In a word that runs past x1, only the low x1 % 64 bits stay, so x1 = 70 keeps bits 0 to 5 of
    // word 1. A word ending exactly at x1 never takes this step, which also keeps the shift below
    // 64.
    if ((w + 1) * 64 > x1) mask &= ~uint64_t{0} >> (64 - x1 % 64);
    const uint64_t bits = row[w] & mask;
    // The first word that settles the answer stops the walk: a gap when every bit is asked for, or
    // a set bit when any is.
    if (all ? bits != mask : bits != 0) return !all;
  }
  return all;
}

}  // namespace

AlphaMap::AlphaMap(SDL_Surface* argb) {
  // On a null, empty or non-ARGB8888 surface the map keeps width 0. Every Cover call then fails
  // the bounds test and answers Mixed.
  if (!argb || argb->w <= 0 || argb->h <= 0 || argb->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  width_ = argb->w;
  height_ = argb->h;
  // Rows are padded to whole words, so a width of 100 takes 2 words per row.
  words_ = (width_ + 63) / 64;
  opaque_.assign(static_cast<size_t>(words_) * height_, 0);
  shown_.assign(static_cast<size_t>(words_) * height_, 0);
  SDL_LockSurface(argb);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    uint64_t* opaque = &opaque_[static_cast<size_t>(y) * words_];
    uint64_t* shown = &shown_[static_cast<size_t>(y) * words_];
    for (int x = 0; x < width_; ++x) {
      // As a packed 32-bit ARGB8888 value, alpha is the top byte whatever the byte order.
      const uint32_t a = row[x] >> 24;
      const uint64_t bit = uint64_t{1} << (x % 64);
      if (a == 255) opaque[x / 64] |= bit;
      if (a != 0) shown[x / 64] |= bit;
    }
  }
  SDL_UnlockSurface(argb);
}

AlphaCover AlphaMap::Cover(const SDL_Rect& part) const {
  // Bounds are written as subtractions, so part.x + part.w is never formed and cannot overflow.
  if (part.w <= 0 || part.h <= 0 || part.x < 0 || part.y < 0 || part.x > width_ - part.w ||
      part.y > height_ - part.h) {
    return AlphaCover::Mixed;
  }
  bool opaque = true, transparent = true;
  // The scan stops once the part can be neither opaque nor transparent.
  for (int y = part.y; y < part.y + part.h && (opaque || transparent); ++y) {
    const size_t row = static_cast<size_t>(y) * words_;
    if (opaque) opaque = RowBits(&opaque_[row], part.x, part.x + part.w, true);
    if (transparent) transparent = !RowBits(&shown_[row], part.x, part.x + part.w, false);
  }
  return opaque ? AlphaCover::Opaque : transparent ? AlphaCover::Transparent : AlphaCover::Mixed;
}

}  // namespace dxi
