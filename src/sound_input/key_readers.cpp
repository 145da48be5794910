/*
 * Reads a keyboard key code or a pad button code for the key-input command, either for one given
 * code (100 to 355, or 301 to 320) or by scanning for any key. `last` carries across the frames of
 * a wait. For the keyboard it is the kit code of the key held when the wait started; for the pad
 * it is a mask of the buttons held then. A remembered key or button is skipped until it is
 * released, so it cannot answer the wait at once. Modes follow the command's timings 0 to 4.
 */
#include "sound_input/key_readers.h"

#include <algorithm>

#include "sound_input/input.h"

namespace {

// These keys are left out of the any-key scan and the longest-hold search.
bool ScannedKey(int i) {
  switch (i) {
    case DX_KEY_ESCAPE: case DX_KEY_BACK: case DX_KEY_RETURN: case DX_KEY_LSHIFT: case DX_KEY_RSHIFT:
    case DX_KEY_SPACE: case DX_KEY_CAPSLOCK: case DX_KEY_KANA:
      return false;
    default:
      return true;
  }
}

// Button 1 is bit 16, matching PadBits.
uint32_t ButtonBit(int n) { return uint32_t{16} << (n - 1); }

}  // namespace

int32_t ReadKeyboardKeyCode(bool remember, bool newOnly, int32_t& last, int32_t code, int32_t mode) {
  const InputStateRecord& s = InputState;
  if (remember) last = 0;
  if (code >= 100 && code <= 355) {
    const int k = code - 100;
    switch (mode) {
      case 0: case 1:
        // With newOnly, a key already held in the previous poll gives nothing.
        if (newOnly && s.PrevKeyboard[k]) return 0;
        return s.Keyboard[k] == 1 ? code : 0;
      case 2: return s.Keyboard[k] == 1 && s.PrevKeyboard[k] == 0 ? code : 0;
      case 3: return s.Keyboard[k] == 0 && s.PrevKeyboard[k] == 1 ? code : 0;
      case 4: return s.KeyHoldFrames[k];
      default: last = 0; return 0;
    }
  }
  if (mode == 4) {
    int32_t longest = 0;
    // Only kit codes 2 to 146 are searched.
    for (int i = 2; i <= 146; ++i) {
      if (ScannedKey(i)) longest = std::max(longest, s.KeyHoldFrames[i]);
    }
    return longest;
  }
  if (mode < 0 || mode > 3) {
    last = 0;
    return 0;
  }
  for (int i = 2; i <= 146; ++i) {
    if (!ScannedKey(i)) continue;
    const bool now = s.Keyboard[i] == 1, before = s.PrevKeyboard[i] != 0;
    const bool match = mode <= 1 ? now : mode == 2 ? now && !before : !now && before;
    if (!match) continue;
    // A plain read answers with the lowest matching kit code.
    if (!remember && !newOnly) return i + 100;
    // When remembering or waiting, the remembered key and any key held in the previous poll are
    // passed over.
    if (i == last || before) continue;
    last = remember ? i : 0;
    return i + 100;
  }
  // No match clears `last`, so a remembered key that is released can answer again later.
  last = 0;
  return 0;
}

int32_t ReadPadButtonCode(bool remember, bool newOnly, int32_t& last, int32_t code, int32_t mode) {
  const InputStateRecord& s = InputState;
  // Unlike the keyboard reader, `last` is cleared only on a plain read, not when remembering.
  if (!remember && !newOnly) last = 0;
  if (code >= 301 && code <= 320) {
    const int n = code - 300;
    const uint32_t b = ButtonBit(n);
    const bool now = (s.PadBits & b) != 0, before = (s.PrevPadBits & b) != 0;
    switch (mode) {
      case 0: case 1:
        if (newOnly && before) return 0;
        if (!now) {
          last = 0;
          return 0;
        }
        // The given button stays silent while it is the remembered one; releasing it clears `last`
        // at the line above.
        if (last == code) return 0;
        last = remember ? code : 0;
        return code;
      case 2: return now && !before ? code : 0;
      case 3: return !now && before ? code : 0;
      case 4: return std::max(s.PadButtonHold[n - 1], 0);
      default: last = 0; return 0;
    }
  }
  if (mode == 4) {
    int32_t longest = 0;
    for (int n = 1; n <= 20; ++n) longest = std::max(longest, s.PadButtonHold[n - 1]);
    return longest;
  }
  if (mode < 0 || mode > 3) {
    last = 0;
    return 0;
  }
  bool passedOver = false;
  for (int n = 1; n <= 20; ++n) {
    const uint32_t b = ButtonBit(n);
    const bool now = (s.PadBits & b) != 0, before = (s.PrevPadBits & b) != 0;
    if (mode <= 1) {
      if (!now) continue;
      // `last` is tested as a mask of buttons: any button that was held when it was remembered is
      // skipped.
      if ((static_cast<uint32_t>(last) & b) != 0) {
        passedOver = true;
        continue;
      }
      last = remember ? static_cast<int32_t>(s.PadBits) : 0;
      return 300 + n;
    }
    if ((mode == 2 && now && !before) || (mode == 3 && !now && before)) return 300 + n;
  }
  // If a held button was skipped, the mask becomes the current held buttons, so those stay
  // skipped. Otherwise the mask is cleared.
  last = passedOver ? static_cast<int32_t>(s.PadBits) : 0;
  return 0;
}
