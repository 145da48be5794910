// What the simulated-input and input-switch commands do to the input record. `word` is the
// command's first argument: its top four bits are the mode, its low bits select keys.
// Basic keys by bit: 0 decide, 1 cancel, 2 sub, 4 down, 5 left, 6 right, 7 up.
#pragma once

#include <cstdint>

// Presses for the next poll only. Mode 0: the selected basic keys. Mode 1: keyboard key
// `first` (a key code, held to 100..355). Mode 2: mouse buttons by bits 0 to 2 (left, right,
// middle), bit 3 the position (`first`, `second`, game pixels), bit 4 the wheel (`first`).
void ForceInput(int32_t word, int32_t first, int32_t second);
// Switches. Mode 0: the selected basic keys: bits 8-9 clear on, bit 8 alone off for the
// player's own walking and checking only, bit 9 off entirely. Mode 1: bit 8 set switches off,
// clear on; the target (word & 15) is 0 one keyboard key (`rawKey` -1: every key; else
// `keyCode` held to 100..355), 1 the mouse, 2 the pad, 3 all of those.
void SwitchInput(int32_t word, int32_t rawKey, int32_t keyCode);
