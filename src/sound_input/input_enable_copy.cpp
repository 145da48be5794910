/*
 * Copies the input record's switches to and from the 272-byte save copy, and moves that copy
 * through a save body. Store and Apply walk one layout in opposite directions: the 14 paired flags
 * through the member-pointer table, then the key switches as one block, then the mouse and pad
 * bytes. The static_assert ties that layout to the array size, so a change to DX_KEY_COUNT breaks
 * the build instead of shifting the mouse and pad bytes.
 */
#include "sound_input/input_enable_copy.h"

#include <cstring>

#include "sound_input/input.h"

namespace {

using Flag = uint8_t InputStateRecord::*;

// The 14 leading bytes of the copy, in their stored order: the all-input and the player's
// switches of each basic key, paired.
constexpr Flag kLeadingFlags[14] = {
    &InputStateRecord::DecideEnabled, &InputStateRecord::PlayerDecideEnabled,
    &InputStateRecord::CancelEnabled, &InputStateRecord::PlayerCancelEnabled,
    &InputStateRecord::SubEnabled,    &InputStateRecord::PlayerSubEnabled,
    &InputStateRecord::DownEnabled,   &InputStateRecord::PlayerDownEnabled,
    &InputStateRecord::LeftEnabled,   &InputStateRecord::PlayerLeftEnabled,
    &InputStateRecord::RightEnabled,  &InputStateRecord::PlayerRightEnabled,
    &InputStateRecord::UpEnabled,     &InputStateRecord::PlayerUpEnabled,
};
// With the assert, DX_KEY_COUNT is 256, which puts the key switches at 14 to 269, the mouse at 270
// and the pad at 271.
constexpr size_t kKeysAt = 14;
constexpr size_t kMouseAt = kKeysAt + DX_KEY_COUNT;
constexpr size_t kPadAt = kMouseAt + 1;
static_assert(kPadAt + 1 == std::tuple_size_v<InputEnableCopy>);

}  // namespace

// The array moves as raw bytes in order, so the save's layout is exactly the one Store and Apply
// use.
void SyncInputEnables(SaveSync& s, InputEnableCopy& copy) { s.Bytes(copy.data(), copy.size()); }

void StoreInputEnables(InputEnableCopy& copy) {
  const InputStateRecord& s = InputState;
  // Reads the global InputState, not a record passed in.
  for (size_t i = 0; i < 14; ++i) copy[i] = s.*kLeadingFlags[i];
  std::memcpy(copy.data() + kKeysAt, s.KeyEnabled, DX_KEY_COUNT);
  copy[kMouseAt] = s.MouseEnabled;
  copy[kPadAt] = s.PadEnabled;
}

void ApplyInputEnables(const InputEnableCopy& copy) {
  InputStateRecord& s = InputState;
  // Bytes are written back as they are, so a value other than 0 or 1 in a loaded copy reaches the
  // live switch unchanged.
  for (size_t i = 0; i < 14; ++i) s.*kLeadingFlags[i] = copy[i];
  std::memcpy(s.KeyEnabled, copy.data() + kKeysAt, DX_KEY_COUNT);
  s.MouseEnabled = copy[kMouseAt];
  s.PadEnabled = copy[kPadAt];
}
