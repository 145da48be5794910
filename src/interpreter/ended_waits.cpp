/*
 * Hands each wait that ended outside the interpreter to the interpreter its id still names, oldest
 * first, and empties the record while keeping its vector's room for reuse.
 */
#include "interpreter/ended_waits.h"

#include <utility>
#include <vector>

#include "gamedata/event_waits.h"
#include "interpreter/event_interpreter.h"

void TakeEndedWaits() {
  EventWaits& waits = LiveEventWaits();
  if (waits.ended.empty()) return;
  std::vector<EndedWait> ended;
  ended.swap(waits.ended);
  for (const EndedWait& wait : ended) {
    Game_EventInterpreter* in = FindInterpreter(wait.waiter);
    // A retired or destroyed interpreter's id finds nothing, so its ended wait is dropped.
    if (in == nullptr) continue;
    switch (wait.kind) {
      case EndedWait::kChoice:
        in->branchResults[static_cast<size_t>(wait.slot)] = wait.value;
        in->waitMessage = false;
        break;
      case EndedWait::kMessage:
        in->waitMessage = false;
        break;
      case EndedWait::kDownload:
        in->waitDownload = wait.value;
        break;
    }
  }
  // The vector's room is kept for the next closes.
  ended.clear();
  // The room goes back only when nothing new was recorded meanwhile, so newer entries are kept.
  if (waits.ended.empty()) waits.ended.swap(ended);
}
