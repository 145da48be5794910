// The arithmetic of a character sprite: the cell shown for a facing and pattern, the
// columns of a chip image, the opacity of a frame and the blend of a layer.
#pragma once

#include <cstdint>

struct SpriteFrameInput {
  int direction = 2;      // 1 to 9 as on a numeric keypad
  int pattern = 0;        // 0 to walkPatterns - 1
  int patternMode = 0;    // 0, 1 (a standing column first), 2 (walking cells in a second block), -1 one cell
  int columns = 6;
  int shadowColumns = 6;
  int walkPatterns = 3;
  bool eightWay = true;
  bool walking = false;
  int currentFrame = 0;   // kept by tile chips and negative modes other than -1
};

struct SpriteFrames {
  int frame = 1;          // 1-based cell of every layer
  int shadowFrame = 1;
};

// The cells for a facing and pattern. A cell below 1 (a facing outside the keypad) counts
// as 1, never as the whole image.
SpriteFrames SelectSpriteFrames(const SpriteFrameInput& in, bool tileChip);

// Cells per row of a character chip for a pattern mode.
int SpriteColumns(int patternMode, int walkPatterns, bool eightWay);

// The frame's opacity: the character's (at most 255 - softMode) plus the running opacity
// transition, held to 0..255.
int SpriteOpacity(int characterOpacity, int softMode, int effectTarget, int effectStart, int framesLeft,
                  int frames);

// The kit blend mode and value of one layer in pass 0; mode -1: no call.
struct SpriteBlend {
  int mode = -1;
  int value = 255;
};
SpriteBlend SelectLayerBlend(int blendType, int layerBlendMode, int spriteOpacity, int layerOpacity, bool lowerPart);
