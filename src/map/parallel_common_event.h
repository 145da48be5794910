// A common event that runs beside the root interpreter while its trigger holds.
// The map keeps the list; the interpreter's side (starting, stopping and running the
// interpreter by trigger and condition) is the interpreter's, and replaces the body of
// UpdateCondition in parallel_common_event.cpp when it lands.
#pragma once

#include <cstdint>
#include <vector>

#include "interpreter/interpreter_state.h"

struct ParallelCommonEvent {
  int32_t commonEventIndex = 0;
  std::vector<Game_EventInterpreter> interpreter;  // 0 or 1: running while active

  ParallelCommonEvent() = default;
  explicit ParallelCommonEvent(int32_t index) : commonEventIndex(index) {}
  // Creates or ends the interpreter according to the trigger and condition.
  void UpdateCondition();
};
