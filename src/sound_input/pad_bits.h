// The pad's direction and button bits by input-set id, the layout of DxGetPadInputBits
// (docs/platform.md): bits 0 to 3 down, left, right, up; bit n + 3 for button n. Id bit
// 0x1000 adds the keyboard, read as a pad; the low twelve bits name pad 1, 2, ... (0 none).
// Pad 1 is the polled one (InputState.PadBits); the others are asked of the kit now.
#pragma once

#include <cstdint>

constexpr int32_t kPadInputKeyboard = 0x1000;
constexpr int32_t kPadInputKeyboardAndPad1 = 0x1001;

uint32_t PadInputBitsById(int32_t id);
// The keyboard as a pad: arrows and the numeric pad's 2, 4, 6, 8 for the directions; Z, X,
// C, A, S, D, Q, W, Esc and Space for buttons 1 to 10.
uint32_t KeyboardPadBits(const uint8_t* keyboard);
