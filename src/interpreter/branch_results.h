// The branch results of an interpreter, one per indent level (what a condition or a choice
// left for the case markers below it). The deepest level touched is kept, so that clearing
// costs only the levels an event used, not all of them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "gamedata/event_waits.h"

class BranchResults {
 public:
  int32_t& operator[](size_t level) {
    if (level >= touched_) touched_ = level + 1;
    return levels_[level];
  }
  int32_t operator[](size_t level) const { return levels_[level]; }

  // Levels 0 to `levels` - 1 back to 0.
  void ClearFirst(size_t levels) {
    std::fill_n(levels_.begin(), std::min(levels, touched_), 0);
    if (touched_ <= levels) touched_ = 0;
  }
  // Every level back to 0.
  void Clear() { ClearFirst(kBranchLevels); }

 private:
  std::array<int32_t, kBranchLevels> levels_{};
  size_t touched_ = 0;  // the levels from here on are all 0
};
