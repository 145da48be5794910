/*
 * Applies the simulated-input and input-switch commands to the global InputState record. Both
 * functions take the mode from the top four bits of the command word and walk the same kBasicKeys
 * table, which ties each basic-key bit to its forced-press byte and its two enable bytes through
 * pointers to members. Keyboard keys are indexed through KitCodeOf.
 */
#include "sound_input/forced_input.h"

#include <algorithm>
#include <cstring>

#include "sound_input/input.h"

namespace {

// The shift is done unsigned, so a negative word gives modes 8 to 15 rather than a negative
// number; those reach the default cases and change nothing.
int Mode(int32_t word) { return static_cast<int>(static_cast<uint32_t>(word) >> 28); }

// Clamps before subtracting, so the result is always an index from 0 to 255: 50 gives 0, 400 gives
// 255.
int KitCodeOf(int32_t keyCode) { return std::clamp(keyCode, 100, 355) - 100; }

// The basic keys in bit order, each with its two switches and its forced press.
struct BasicKey {
  int bit;
  uint8_t InputStateRecord::*forced;
  uint8_t InputStateRecord::*enabled;
  uint8_t InputStateRecord::*playerEnabled;
};
// Bit 3 has no entry, so it selects nothing in either command.
constexpr BasicKey kBasicKeys[] = {
    {0, &InputStateRecord::ForcedDecide, &InputStateRecord::DecideEnabled, &InputStateRecord::PlayerDecideEnabled},
    {1, &InputStateRecord::ForcedCancel, &InputStateRecord::CancelEnabled, &InputStateRecord::PlayerCancelEnabled},
    {2, &InputStateRecord::ForcedSub, &InputStateRecord::SubEnabled, &InputStateRecord::PlayerSubEnabled},
    {4, &InputStateRecord::ForcedDown, &InputStateRecord::DownEnabled, &InputStateRecord::PlayerDownEnabled},
    {5, &InputStateRecord::ForcedLeft, &InputStateRecord::LeftEnabled, &InputStateRecord::PlayerLeftEnabled},
    {6, &InputStateRecord::ForcedRight, &InputStateRecord::RightEnabled, &InputStateRecord::PlayerRightEnabled},
    {7, &InputStateRecord::ForcedUp, &InputStateRecord::UpEnabled, &InputStateRecord::PlayerUpEnabled},
};

}  // namespace

void ForceInput(int32_t word, int32_t first, int32_t second) {
  InputStateRecord& s = InputState;
  switch (Mode(word)) {
    case 0:
      for (const BasicKey& k : kBasicKeys) {
        if (word & (1 << k.bit)) s.*k.forced = 1;
      }
      return;
    case 1:
      // An out-of-range key code presses the nearest end key, through the clamp.
      s.ForcedKeys[KitCodeOf(first)] = 1;
      return;
    case 2:
      if (word & 1) s.ForcedMouseLeft = 1;
      if (word & 2) s.ForcedMouseRight = 1;
      if (word & 4) s.ForcedMouseMiddle = 1;
      // The position is written only with bit 3, so buttons alone leave an earlier forced position
      // as it was.
      if (word & 8) {
        s.ForcedMouseX = first;
        s.ForcedMouseY = second;
      }
      if (word & 16) {
        s.ForcedWheelOn = 1;
        s.ForcedWheel = first;
      }
      return;
    default:
      return;
  }
}

void SwitchInput(int32_t word, int32_t rawKey, int32_t keyCode) {
  InputStateRecord& s = InputState;
  switch (Mode(word)) {
    case 0: {
      // For example, word 0x101 leaves DecideEnabled 1 and sets PlayerDecideEnabled 0; word 0x201
      // sets both to 0.
      const uint8_t on = (word & 0x200) == 0 ? 1 : 0;
      const uint8_t playerOn = (word & 0x300) == 0 ? 1 : 0;
      for (const BasicKey& k : kBasicKeys) {
        if ((word & (1 << k.bit)) == 0) continue;
        s.*k.enabled = on;
        s.*k.playerEnabled = playerOn;
      }
      return;
    }
    case 1: {
      const uint8_t on = (word & 0x100) == 0 ? 1 : 0;
      switch (word & 15) {
        case 0:
          if (rawKey == -1) {
            // memset writes `on` (0 or 1) into every byte, so every key takes the same state.
            std::memset(s.KeyEnabled, on, sizeof s.KeyEnabled);
          } else {
            s.KeyEnabled[KitCodeOf(keyCode)] = on;
          }
          return;
        case 1: s.MouseEnabled = on; return;
        case 2: s.PadEnabled = on; return;
        case 3:
          std::memset(s.KeyEnabled, on, sizeof s.KeyEnabled);
          s.MouseEnabled = s.PadEnabled = on;
          return;
        default: return;
      }
    }
    default:
      return;
  }
}
