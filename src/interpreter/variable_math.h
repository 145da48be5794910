// The arithmetic of the variable command, shared by its general form and its fast forms.
// Every operation is defined for every pair of 32-bit inputs: sums and products are formed
// in 64 bits (or wrapped through unsigned 32 bits), real numbers are limited before they
// become integers, and the smallest integer divided by -1 never traps.
#pragma once

#include <cmath>
#include <cstdint>

namespace variable_math {

constexpr int64_t kLimit = 2000000000;
constexpr double kPi = 3.1415926535;

inline int32_t Limit(int64_t v) {
  return static_cast<int32_t>(v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v));
}
// A real number truncated toward zero and limited; NaN counts as 0.
inline int32_t LimitReal(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(kLimit)) return static_cast<int32_t>(kLimit);
  if (v <= -static_cast<double>(kLimit)) return static_cast<int32_t>(-kLimit);
  return static_cast<int32_t>(std::trunc(v));
}

// 32-bit wrap-around forms of the fast variable commands.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Truncating division and remainder with a divisor of 0 counting as 1. The smallest
// integer divided by -1 wraps to itself (the remainder is 0).
inline int32_t WrapDiv(int32_t a, int32_t b) {
  if (b == 0) return a;
  if (b == -1) return WrapSub(0, a);
  return a / b;
}
inline int32_t WrapMod(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

// B >= 0 shifts left by B mod 32; B < 0 shifts right, keeping the sign, by |B| mod 32.
inline int32_t Shift(int32_t a, int32_t b) {
  if (b >= 0) return static_cast<int32_t>(static_cast<uint32_t>(a) << (b % 32));
  const int64_t n = (-static_cast<int64_t>(b)) % 32;
  return a >> n;
}

// The speed-up pass's arithmetic forms, numbered as their code - 210000 (the other numbers
// of the block run the general command).
constexpr uint64_t kArithmeticForms = (1ull << 0) | (1ull << 1) | (1ull << 2) | (1ull << 5) | (1ull << 7) |
                                      (1ull << 8) | (1ull << 9) | (1ull << 10) | (1ull << 11) | (1ull << 12) |
                                      (1ull << 20) | (1ull << 21) | (1ull << 22) | (1ull << 30) | (1ull << 31) |
                                      (1ull << 32) | (1ull << 40) | (1ull << 41);
constexpr bool IsArithmeticForm(uint32_t form) { return form <= 41u && (kArithmeticForms >> form & 1u); }
// The cell's new
// value into `out` from its value `t` and the operands; false for a number with no form.
inline bool ArithmeticFormValue(int form, int32_t t, int32_t p, int32_t q, int32_t& out) {
  switch (form) {
    case 0: out = WrapAdd(p, q); return true;
    case 1: out = WrapSub(p, q); return true;
    case 2: out = WrapMul(p, q); return true;
    case 5: out = p & q; return true;
    case 7: out = p | q; return true;
    case 8: out = p ^ q; return true;
    case 9: out = Shift(p, q); return true;
    case 10: out = WrapAdd(t, WrapAdd(p, q)); return true;
    case 11: out = WrapAdd(t, WrapSub(p, q)); return true;
    case 12: out = WrapAdd(t, WrapMul(p, q)); return true;
    case 20: out = WrapSub(t, WrapAdd(p, q)); return true;
    case 21: out = WrapSub(t, WrapSub(p, q)); return true;
    case 22: out = WrapSub(t, WrapMul(p, q)); return true;
    case 30: out = WrapMul(t, WrapAdd(p, q)); return true;
    case 31: out = WrapMul(t, WrapSub(p, q)); return true;
    case 32: out = WrapMul(t, WrapMul(p, q)); return true;
    case 40: out = WrapDiv(t, WrapAdd(p, q)); return true;
    case 41: out = WrapDiv(t, WrapSub(p, q)); return true;
    default: return false;
  }
}

// The angle of the vector (x, y) in tenths of a degree, 0 to 3599.
inline int32_t Angle(int32_t x, int32_t y) {
  const double theta = std::atan2(static_cast<double>(y), static_cast<double>(x));
  const int32_t t = static_cast<int32_t>(std::trunc(theta * 1800.0 / kPi));
  return (3600 + t) % 3600;
}
inline int32_t Sine(double tenths) { return LimitReal(std::trunc(std::sin(tenths * kPi / 1800.0) * 1000.0)); }
inline int32_t Cosine(double tenths) { return LimitReal(std::trunc(std::cos(tenths * kPi / 1800.0) * 1000.0)); }
inline int32_t SquareRoot(double v) { return v < 0 ? 0 : LimitReal(std::trunc(std::sqrt(v) * 1000.0)); }

}  // namespace variable_math
