// The map effects a saved game keeps: the effect mode, its two values and its two channels
// (four entries of channel 0 are timers that count down each update in mode 1), and the
// setting the tile layers read (the effect command's mask of the tile layers). The live
// ones are the screen record's (`Screen.mapEffects`, display/screen.h); every save snapshot
// holds a copy (save/screen_sound_part.h).
#pragma once

#include <array>
#include <cstdint>

#include "foundation/save_sync.h"

struct MapEffects {
  int32_t EffectMode = 0;
  int32_t EffectValue1 = 0;
  int32_t EffectValue2 = 0;
  std::array<std::array<int32_t, 12>, 2> EffectChannels{};  // channel 0 entries 4, 5, 10, 11 are timers
  int32_t MapEffectSetting = 0;  // 1: the tile layers draw through the mask

  // The effect command's choice for the tile layers.
  void SetMapEffectSetting(bool throughMask) { MapEffectSetting = throughMask ? 1 : 0; }
  // One map-scene update: in mode 1 the timers count down to 0.
  void UpdateTimers();

  // Reads or writes the mode, the values and the channels in a save body.
  void SyncEffects(SaveSync& s);
  // Reads or writes the tile layers' setting in a save body.
  void SyncSetting(SaveSync& s) { s.Field(MapEffectSetting); }
};
