// The parallel common events: each common event whose trigger runs it in parallel (2 while
// its condition holds, 3 always) has an interpreter of its own beside the root, run once a
// frame after it and started again whenever its list ends.
#pragma once

#include <memory>
#include <vector>

#include "interpreter/event_interpreter.h"

struct ParallelCommonEvent {
  int commonEventIndex = 0;
  std::unique_ptr<Game_EventInterpreter> interpreter;  // while active

  ParallelCommonEvent() = default;
  explicit ParallelCommonEvent(int index) : commonEventIndex(index) {}
  ParallelCommonEvent(const ParallelCommonEvent& other);
  ParallelCommonEvent& operator=(const ParallelCommonEvent& other);
  ParallelCommonEvent(ParallelCommonEvent&&) = default;
  ParallelCommonEvent& operator=(ParallelCommonEvent&&) = default;

  // Creates or ends the interpreter by the trigger and condition. An interpreter that
  // ends inside a command is retired (it executes nothing more; waits on it see a gone id).
  void UpdateCondition();
  void Run();
};

// The list is the event runner's (LiveEventRunner().parallelCommonEvents): one entry per
// common event of trigger type 2 or 3, in list order. Built here when empty.
void BuildParallelCommonEvents();
// UpdateCondition of each (the map refresh); Run of each (the map-scene frame, after the root).
void UpdateParallelCommonEvents();
void RunParallelCommonEvents();
