// Pad bits by input-set id: the keyboard read as a pad joins the polled first pad.
#include <gtest/gtest.h>

#include "sound_input/input.h"
#include "sound_input/pad_bits.h"

namespace {

// Each case holds one key alone in a zeroed key table and checks the one bit it gives; DX_KEY_F
// gives no bit, so 0 is expected.
TEST(PadBits, KeyboardAsAPad) {
  struct Case {
    int key;
    uint32_t bit;
  };
  const Case cases[] = {
      {DX_KEY_DOWN, 1u << 0},  {DX_KEY_NUMPAD4, 1u << 1}, {DX_KEY_RIGHT, 1u << 2}, {DX_KEY_UP, 1u << 3},
      {DX_KEY_Z, 1u << 4},     {DX_KEY_X, 1u << 5},       {DX_KEY_SPACE, 1u << 13}, {DX_KEY_F, 0},
  };
  for (const Case& c : cases) {
    uint8_t keys[DX_KEY_COUNT] = {};
    keys[c.key] = 1;
    EXPECT_EQ(KeyboardPadBits(keys), c.bit) << c.key;
  }
}

// The global InputState is saved and restored around the test. With A held, kPadInputKeyboard
// alone gives bit 7 and the combined id ORs it with the polled bit 6; id 1 gives the polled pad
// bits only, id 0 gives none.
TEST(PadBits, IdsJoinKeyboardAndFirstPad) {
  const InputStateRecord saved = InputState;
  InputState = InputStateRecord{};
  InputState.PadBits = 1u << 6;
  InputState.Keyboard[DX_KEY_C] = 1;
  EXPECT_EQ(PadInputBitsById(kPadInputKeyboardAndPad1), (1u << 6) | (1u << 6));
  InputState.Keyboard[DX_KEY_C] = 0;
  InputState.Keyboard[DX_KEY_A] = 1;
  EXPECT_EQ(PadInputBitsById(kPadInputKeyboardAndPad1), (1u << 6) | (1u << 7));
  EXPECT_EQ(PadInputBitsById(kPadInputKeyboard), 1u << 7);
  EXPECT_EQ(PadInputBitsById(1), 1u << 6);
  EXPECT_EQ(PadInputBitsById(0), 0u);
  InputState = saved;
}

}  // namespace
