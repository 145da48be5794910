/*
 * Builds one pad bit word for an input-set id. It ORs in the keyboard read as a pad, then pad 1's
 * polled bits or another pad's bits asked of the kit.
 */
#include "sound_input/pad_bits.h"

#include "sound_input/input.h"

namespace {

constexpr uint32_t kDown = 1u << 0, kLeft = 1u << 1, kRight = 1u << 2, kUp = 1u << 3;
constexpr int kButtonKeys[] = {DX_KEY_Z, DX_KEY_X, DX_KEY_C, DX_KEY_A, DX_KEY_S,
                               DX_KEY_D, DX_KEY_Q, DX_KEY_W, DX_KEY_ESCAPE, DX_KEY_SPACE};

}  // namespace

uint32_t KeyboardPadBits(const uint8_t* k) {
  uint32_t bits = 0;
  if (k[DX_KEY_DOWN] || k[DX_KEY_NUMPAD2]) bits |= kDown;
  if (k[DX_KEY_LEFT] || k[DX_KEY_NUMPAD4]) bits |= kLeft;
  if (k[DX_KEY_RIGHT] || k[DX_KEY_NUMPAD6]) bits |= kRight;
  if (k[DX_KEY_UP] || k[DX_KEY_NUMPAD8]) bits |= kUp;
  int button = 1;
  for (int key : kButtonKeys) {
    // Button n lands on bit n + 3, so Z (button 1) sets bit 4 and Space (button 10) sets bit 13.
    if (k[key]) bits |= 1u << (button + 3);
    ++button;
  }
  return bits;
}

uint32_t PadInputBitsById(int32_t id) {
  uint32_t bits = 0;
  if (id & kPadInputKeyboard) bits |= KeyboardPadBits(InputState.Keyboard);
  const int pad = id & 0xFFF;
  if (pad == 1) {
    bits |= InputState.PadBits;
  } else if (pad > 1 && InputState.PadEnabled) {
    bits |= DxGetPadInputBits(pad - 1);
  }
  return bits;
}
