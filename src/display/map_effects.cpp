/*
 * Counts down the mode-1 timers and reads or writes the effect fields in a fixed save order.
 */
#include "display/map_effects.h"

#include <algorithm>

void MapEffects::UpdateTimers() {
  if (EffectMode != 1) return;
  for (size_t i : {4u, 5u, 10u, 11u}) EffectChannels[0][i] = std::max(EffectChannels[0][i] - 1, 0);
}

void MapEffects::SyncEffects(SaveSync& s) {
  s.Fields(EffectMode, EffectValue1, EffectValue2);
  for (auto& channel : EffectChannels)
    for (int32_t& e : channel) s.Field(e);
}
