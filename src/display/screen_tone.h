// The screen tone and the flash that the events set, kept with the saved game. The live
// ones are the screen record's (`Screen.tone`, display/screen.h); their drawing is in
// display/screen_sound_effects.h.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/save_sync.h"

// An RGB triple of the tone or the flash.
using ToneRgb = std::array<int16_t, 3>;

struct ScreenTone {
  ToneRgb ToneCurrent{};   // each -255..255: below 0 darkens, above 0 lightens
  ToneRgb ToneTarget{};
  ToneRgb ToneStart{};
  int16_t ToneFramesLeft = -1;   // -1: no tone change runs
  int16_t ToneFramesTotal = -1;
  ToneRgb FlashColour{};   // each 0..510
  int16_t FlashFramesLeft = -1;  // 0 or less: no flash
  int16_t FlashFramesTotal = -1;

  // A tone change from the current tone to `target` over `frames` frames.
  void StartTone(const ToneRgb& target, int16_t frames);
  // A flash of `colour` that fades over `frames` frames.
  void StartFlash(const ToneRgb& colour, int16_t frames);
  // One map-scene update by `step` frames: the tone moves on, the flash fades.
  void Update(int step);
  // Reads or writes the tone and the flash in a save body.
  void Sync(SaveSync& s);
};

// Clamps for the operands of the screen commands.
int16_t ClampTone(int64_t v);        // -255..255
int16_t ClampFlash(int64_t v);       // 0..510
int16_t ClampFrames(int64_t v);      // 0..32766
