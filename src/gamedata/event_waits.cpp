/*
 * Keeps one function-local EventWaits record, emptied by a registered game-state reset, and
 * appends each ended wait to it in call order, tagged with its kind, the waiting interpreter's id,
 * and a slot or value.
 */
#include "gamedata/event_waits.h"

#include "foundation/game_state_reset.h"

namespace {

EventWaits& WaitsRecord() {
  static EventWaits waits;
  return waits;
}

const GameStateRegistrar kEventWaitsReset{"event waits", [] { WaitsRecord() = EventWaits{}; }};

}  // namespace

EventWaits& LiveEventWaits() { return WaitsRecord(); }

void EventWaits::EndMessageWait(InterpreterId waiter) { ended.push_back({EndedWait::kMessage, waiter, 0, 0}); }

void EventWaits::AnswerChoice(InterpreterId waiter, int32_t slot, int32_t answer) {
  ended.push_back({EndedWait::kChoice, waiter, slot, answer});
}

void EventWaits::SetDownloadWait(InterpreterId waiter, int32_t value) {
  ended.push_back({EndedWait::kDownload, waiter, 0, value});
}
