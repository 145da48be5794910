// What a picture's running effects add each time it is drawn or measured: colour offsets,
// the slide and shake offset and the pivot zoom. Pure readers of the record.
#pragma once

#include <array>
#include <cstdint>

#include "picture/picture.h"

// The packed effect colour of a command argument: clamp(arg / 2 + 100, 0, 200) per channel.
int32_t PackEffectColour(int32_t r, int32_t g, int32_t b);
// One channel (0 red, 1 green, 2 blue) of a packed effect colour.
int32_t EffectColourChannel(int32_t packed, int channel);

// The colour offsets of the flash, the pulse flash, the colour shift and the colour pulse,
// per channel on the 0..255 scale (added to the picture's own colour shift).
std::array<int32_t, 3> PictureEffectColourOffset(const Game_Picture& p);

// The slide plus the shake, in pixels.
struct PictureOffset {
  int32_t x = 0, y = 0;
};
PictureOffset PictureEffectPositionOffset(const Game_Picture& p);

// The shown pivot zoom; `on` is false while target and start are both 100.
struct PicturePivot {
  double x = 0, y = 0, zoom = 100;
  bool on = false;
};
PicturePivot PictureEffectPivot(const Game_Picture& p);

// The shown value of an effect pair: to - (to - from) * left / max(1, total).
int32_t EffectShown(int32_t to, int32_t from, int32_t left, int32_t total);

// Twice a frame count, held to 32 bits: a cycle of two half periods may be given (or saved)
// longer than a counter holds.
int32_t TwiceFrames(int32_t frames);
