// The comparison of the condition on numbers, shared with its fast forms, and the
// condition's plain form.
#pragma once

#include <cstdint>

#include "gamedata/records.h"

// 0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=, 6 every bit of right set in left; others never hold.
inline bool NumberConditionHolds(int op, int32_t left, int32_t right) {
  switch (op) {
    case 0: return left > right;
    case 1: return left >= right;
    case 2: return left == right;
    case 3: return left <= right;
    case 4: return left < right;
    case 5: return left != right;
    case 6: return (left & right) == right;
    default: return false;
  }
}

// ---- The plain form ----------------------------------------------------------------------
// A condition on numbers whose left operands are normal variables and whose right operands
// are literals or normal variables, outside test play: what the general command computes,
// without its lookups.
struct PlainCondition {
  static constexpr int kMaxConditions = 4;
  int count = 0;
  uint8_t ops[kMaxConditions] = {};
  const int32_t* left[kMaxConditions] = {};
  const int32_t* right[kMaxConditions] = {};  // a normal variable's cell, or rightLiteral
  int32_t rightLiteral[kMaxConditions] = {};
};
// Finds the command's cells. False when the command is not plain or names a cell the store
// does not hold. Literal operands point into `out` itself: `out` must stay where it is
// while they are used; the cells stay valid while the variable sets keep their storage.
bool DecodePlainCondition(const EventCommand& c, PlainCondition& out);
// The branch result the general command stores: the number of the first condition that
// holds, 0 for none. Uses up the store's map override as the general command's reads do.
int32_t PerformPlainCondition(const PlainCondition& c);
