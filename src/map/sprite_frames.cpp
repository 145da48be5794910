/*
 * Turns a character's facing, walking pattern and chip layout into 1-based image cells, and works
 * out chip columns, frame opacity and each layer's blend. Cell arithmetic runs in 64 bits and is
 * held to int range.
 */
#include "map/sprite_frames.h"

#include <algorithm>
#include <climits>

#include "map/chip_options.h"

SpriteFrames SelectSpriteFrames(const SpriteFrameInput& in, bool tileChip) {
  SpriteFrames out;
  out.shadowFrame = 1;
  if (tileChip || in.patternMode < 0) {
    // Tile chips and negative modes skip the facing tables: mode -1 pins cell 1, the rest keep
    // their running frame, and the shadow stays at 1.
    out.frame = in.patternMode == -1 && !tileChip ? 1 : std::max(in.currentFrame, 1);
    return out;
  }
  const int d = in.direction, p = in.pattern, w = in.columns, v = in.shadowColumns;
  const bool orthogonal = d == 2 || d == 4 || d == 6 || d == 8;
  int64_t frame = 1, shadow = 1;
  if (orthogonal || !in.eightWay) {
    // Facings 2, 4, 6, 8 give rows 0 to 3; facing 6, pattern 1, six columns, mode 0 gives 2·6+1+1
    // = 14.
    const int64_t r = (d - 2) / 2;
    shadow = r * v + p + 1;
    switch (in.patternMode) {
      case 1: frame = r * w + (in.walking ? p + 2 : 1); break;
      case 2: {
        const int64_t o = !in.walking ? 0 : in.eightWay ? in.walkPatterns : w / 2;
        frame = r * w + o + p + 1;
        break;
      }
      default: frame = r * w + p + 1; break;
    }
  } else {
    // Diagonals use each row's right half: 1 and 3 take rows 0 and 1, 7 and 9 rows 2 and 3, offset
    // by w / 2 (v / 2 for the shadow).
    const int64_t r = d <= 3 ? (d - 1) / 2 : (d - 3) / 2;
    shadow = v / 2 + r * v + p + 1;
    switch (in.patternMode) {
      case 1: frame = r * w + w / 2 + (in.walking ? p + 2 : 1); break;
      case 2: frame = r * w + w / 2 + (in.walking ? w / 4 : 0) + p + 1; break;
      default: frame = r * w + w / 2 + p + 1; break;
    }
  }
  out.frame = static_cast<int>(std::clamp<int64_t>(frame, 1, INT_MAX));
  out.shadowFrame = static_cast<int>(std::clamp<int64_t>(shadow, 1, INT_MAX));
  return out;
}

int SpriteColumns(int patternMode, int walkPatterns, bool eightWay) {
  if (patternMode < 0) return 1;
  int columns = patternMode == 1 ? 2 * walkPatterns + 2 : patternMode == 2 ? 4 * walkPatterns : 2 * walkPatterns;
  if (!eightWay) columns /= 2;
  return std::max(columns, 1);
}

int SpriteOpacity(int characterOpacity, int softMode, int effectTarget, int effectStart, int framesLeft, int frames) {
  const int64_t base = std::min<int64_t>(int64_t{255} - softMode, characterOpacity);
  const int64_t transition =
      int64_t{effectTarget} - (int64_t{effectTarget} - effectStart) * framesLeft / std::max(1, frames);
  return static_cast<int>(std::clamp<int64_t>(base + transition, 0, 255));
}

SpriteBlend SelectLayerBlend(int blendType, int layerBlendMode, int spriteOpacity, int layerOpacity, bool lowerPart) {
  const int a = LayerOpacity(spriteOpacity, layerOpacity);
  const int q = lowerPart ? 3 : 1;
  switch (blendType) {
    case 0:
      if (layerBlendMode == 1) return {2, a / q};
      if (layerBlendMode == 2) return {3, a / q};
      if (layerBlendMode == 3) return {11, a / q};
      if (a == 255 && !lowerPart) return {0, 255};
      return {1, a / q};
    case 1: return {2, a / q};
    case 2: return {3, a / q};
    case 3: return {11, a / q};
    default: return {};
  }
}
