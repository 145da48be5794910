// How a picture's filter entry [kind, a, b, c, d] becomes a call of the kit's image filter.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct KitFilterCall {
  int filter = 0;                  // kit filter number; 0 none
  std::array<int, 5> params{};
};

// Kind 0: hue shift (the hue brought into -180..179 by a truncating remainder), 1: hue set,
// 2: blur of a level, 3: inversion, 5: levels (each bound held to 0..255); others: none.
// Entries shorter than five values read the missing ones as 0.
KitFilterCall KitFilterOfEntry(const std::vector<int32_t>& entry);
