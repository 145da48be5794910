// The steps of loops and branches that every way of running a command list takes alike:
// the flow commands' handlers, the speed-up pass's forms and the hot loop. Each rule is
// written here once; the callers only find their jump lines their own way (a scan of the
// list, a precomputed line, a line decoded once).
#pragma once

#include <cstdint>
#include <vector>

#include "interpreter/event_interpreter.h"

// A loop opened at `indent`, going round `counter` more times after its first.
inline void PushLoop(std::vector<int32_t>& indents, std::vector<int32_t>& counters, int32_t indent, int32_t counter) {
  indents.push_back(indent);
  counters.push_back(counter);
}

// The counter of a loop of `count` rounds: the rounds after its first, below 0 when it has
// none (the lowest count stays the lowest counter instead of running past what it holds).
inline int32_t RoundsAfterTheFirst(int32_t count) { return count == INT32_MIN ? INT32_MIN : count - 1; }

// The innermost open loop closed; nothing when none is open.
inline void PopLoop(std::vector<int32_t>& indents, std::vector<int32_t>& counters) {
  if (indents.empty()) return;
  indents.pop_back();
  counters.pop_back();
}
inline void PopLoop(Game_EventInterpreter& in) { PopLoop(in.loopIndents, in.loopCounters); }

// A loop end or a continue: true when the innermost loop goes round again (its counter is
// taken down by one), false when no loop is open or its counter has run out (the loop
// closes then, which the caller does with PopLoop once it knows where it goes on).
inline bool LoopGoesRound(std::vector<int32_t>& counters) {
  if (counters.empty() || counters.back() <= 0) return false;
  counters.back() -= 1;
  return true;
}

// A case marker of value `value` under the branch result `result`: true when the result
// names it (the case is entered and the result cleared), false when the case is passed over.
inline bool EntersCase(int32_t& result, int32_t value) {
  if (result != value) return false;
  result = kNoBranchResult;
  return true;
}
