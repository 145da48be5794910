// The engine's one random-number source: a Park-Miller generator whose state is a
// single seed. Random variables, random movement and the variable command draw from it;
// save data keeps the seed so that a loaded game goes on with the same sequence.
#pragma once

#include <cstdint>

// Mode 0 draws the next number (1 to 2000000000) and answers it; mode 2 sets the seed to
// value and answers it; any other mode (callers use 1) answers the seed unchanged.
// Whenever the answer would be 0 the seed is taken from the millisecond tick count.
uint32_t Random(int mode, uint32_t value = 0);

// Runs that must come out the same every time (scripted, unwatched runs): the generator
// starts from `start` instead of the tick count, also after a reset. 0 gives the tick count back.
void SetRandomStartSeed(uint32_t start);

// Tests: forget the seed, so that the next call starts again from the tick count.
void ResetRandomForTest();
