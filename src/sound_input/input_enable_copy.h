// The input enables as a game keeps them in its save: 14 flag bytes, the 256 key
// switches, then the mouse's and the pad's switches. The save-and-load command stores the
// live switches into the input record's copy (`InputState.keptEnables`) just before a save;
// an applying load sets them back.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/save_sync.h"

using InputEnableCopy = std::array<uint8_t, 272>;

// Every switch on: the copy a new game keeps.
constexpr InputEnableCopy AllInputEnables() {
  InputEnableCopy copy{};
  copy.fill(1);
  return copy;
}

// Reads or writes the copy in a save body.
void SyncInputEnables(SaveSync& s, InputEnableCopy& copy);

// The live switches of InputState into the copy.
void StoreInputEnables(InputEnableCopy& copy);
// The copy into the live switches of InputState.
void ApplyInputEnables(const InputEnableCopy& copy);
