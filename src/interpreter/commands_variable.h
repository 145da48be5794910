// The integer rules of the variable command, shared by its general, precomputed and fast
// forms.
#pragma once

#include <cstdint>

#include "gamedata/records.h"
#include "gamedata/string_read.h"

struct Game_EventInterpreter;

// R = A calc B. With wrap, sums, differences, products and quotients wrap around in 32
// bits; without, they are limited to -2000000000..2000000000. A divisor of 0 counts as 1,
// and b is set to 1 then (the angle operator reads it).
int32_t VariableArithmetic(int calc, int32_t a, int32_t& b, bool wrap);
// Sets the string slot `code` to a text read where it lies (a StringRead of a slot). A string
// variable copies it into its own slot; any other target takes a copy made before it is
// touched, as its write may move or drop the text read (a table that grows, a system string
// acting on the text's owner).
void SetStringToStored(Game_EventInterpreter& in, int32_t code, StringRead&& read);
// The value stored for target value t, result r and operands a, b; false for an
// assignment code that stores nothing.
bool VariableAssignment(int assign, int32_t t, int32_t r, int32_t a, int32_t b, bool wrap, int32_t& out);
// The speed-up pass's precomputed command (the operators without a fast code), with the
// wrap-around rules: `target` from its operands' values a and b.
inline void PerformPrecomputedVariable(int assign, int calc, int32_t& target, int32_t a, int32_t b) {
  const int32_t r = VariableArithmetic(calc, a, b, true);
  int32_t out = 0;
  if (VariableAssignment(assign, target, r, a, b, true, out)) target = out;
}

// ---- The plain form ----------------------------------------------------------------------
// The bulk of game logic: a variable command on normal variables and literals, outside test
// play, with no flag but its two operators and the literal marks of its operands. Its rules
// are the general path's, without the general path's lookups.
struct PlainVariable {
  int32_t* target = nullptr;
  const int32_t* a = nullptr;  // a normal variable's cell, or `literalA`
  const int32_t* b = nullptr;  // a normal variable's cell, or `literalB`
  int32_t literalA = 0;
  int32_t literalB = 0;
  uint8_t assign = 0;
  uint8_t calc = 0;
};
// Finds the command's cells. False when the command is not plain (the general path runs
// it) or names a cell the store does not hold. The operands point into `out` itself when
// they are literals: `out` must stay where it is while they are used. The cells stay valid
// while the variable sets keep their storage.
bool DecodePlainVariable(const EventCommand& c, PlainVariable& out);
// Performs a decoded plain command.
void PerformPlainVariable(const PlainVariable& v);
