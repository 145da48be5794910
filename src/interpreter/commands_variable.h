// The integer rules of the variable command, shared by its general, precomputed and fast
// forms.
#pragma once

#include <cstdint>

// R = A calc B. With wrap, sums, differences, products and quotients wrap around in 32
// bits; without, they are limited to -2000000000..2000000000. A divisor of 0 counts as 1,
// and b is set to 1 then (the angle operator reads it).
int32_t VariableArithmetic(int calc, int32_t a, int32_t& b, bool wrap);
// The value stored for target value t, result r and operands a, b; false for an
// assignment code that stores nothing.
bool VariableAssignment(int assign, int32_t t, int32_t r, int32_t a, int32_t b, bool wrap, int32_t& out);
