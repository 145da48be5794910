// The comparison of the condition on numbers, shared with its fast forms.
#pragma once

#include <cstdint>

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
