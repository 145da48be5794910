// How the map moves, kept with the saved game: whether its characters keep moving while an
// event runs, the scroll lock, and the panorama's and the fog's parallax. The live settings
// are the map's (`GameMap.motion`, map/game_map.h); every save snapshot holds a copy
// (save/screen_sound_part.h).
#pragma once

#include <cstdint>

#include "foundation/save_sync.h"

struct MapMotion {
  uint8_t MoveDuringEvents = 0;  // characters keep moving while an event runs
  // Bit 1: the view does not follow the player horizontally; bit 2: vertically.
  int32_t ScrollMode = 0;
  // The panorama's and the fog's parallax divisors: 0 the layer stays put on the screen; d
  // moves it by the map view's movement / d (1 with the map).
  int32_t PanoramaFollow = 0;
  int32_t FogFollow = 0;

  // The movement-during-events commands.
  void SetMoveDuringEvents(bool on) { MoveDuringEvents = on ? 1 : 0; }
  // The scroll command's lock: `bits` are added to the lock; Unlock clears it.
  void LockScroll(int32_t bits) { ScrollMode |= bits; }
  void UnlockScroll() { ScrollMode = 0; }

  // Reads or writes the pieces of a save body, each where the body holds it.
  void SyncMoveDuringEvents(SaveSync& s) { s.Field(MoveDuringEvents); }
  void SyncScrollMode(SaveSync& s) { s.Field(ScrollMode); }
  void SyncParallax(SaveSync& s) { s.Fields(PanoramaFollow, FogFollow); }
};
