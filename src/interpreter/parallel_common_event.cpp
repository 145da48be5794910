/*
 * Keeps one entry per parallel common event in the event runner's list. BuildParallelCommonEvents
 * fills the list once. UpdateParallelCommonEvents creates or retires each entry's interpreter from
 * its trigger type and condition. RunParallelCommonEvents runs each live interpreter and starts
 * its common event again whenever the list is not running. Copying an entry deep-copies the other
 * entry's interpreter and retires the one it replaces.
 */
#include "interpreter/parallel_common_event.h"

#include "gamedata/common_events.h"
#include "interpreter/event_runner.h"
#include "interpreter/trigger_condition.h"

ParallelCommonEvent::ParallelCommonEvent(const ParallelCommonEvent& other) { *this = other; }

ParallelCommonEvent& ParallelCommonEvent::operator=(const ParallelCommonEvent& other) {
  if (this == &other) return *this;
  commonEventIndex = other.commonEventIndex;
  // The copy is made before the old interpreter is retired; the old one is retired, not destroyed,
  // because a Run of it may still be on the stack.
  std::unique_ptr<Game_EventInterpreter> copy =
      other.interpreter ? std::make_unique<Game_EventInterpreter>(*other.interpreter) : nullptr;
  RetireInterpreter(std::move(interpreter));
  interpreter = std::move(copy);
  return *this;
}

void ParallelCommonEvent::UpdateCondition() {
  bool active = false;
  // An index outside the common-event table counts as inactive and retires the interpreter.
  if (commonEventIndex >= 0 && static_cast<size_t>(commonEventIndex) < GameCommonEvents.Size()) {
    const CommonEvent& event = GameCommonEvents.events[static_cast<size_t>(commonEventIndex)];
    // The trigger type is the low four bits of the trigger.
    const int type = event.trigger & 0x0F;
    active = type == 3 || (type == 2 && TriggerConditionHolds(event, commonEventIndex));
  }
  if (!active) {
    RetireInterpreter(std::move(interpreter));
    return;
  }
  // An interpreter that already exists is kept, so a list in progress is not restarted.
  if (interpreter) return;
  interpreter = std::make_unique<Game_EventInterpreter>();
  interpreter->Reset(false);
  interpreter->isParallel = 1;
}

void ParallelCommonEvent::Run() {
  if (!interpreter) return;
  if (!interpreter->Running()) {
    if (commonEventIndex < 0 || static_cast<size_t>(commonEventIndex) >= GameCommonEvents.Size()) return;
    // For example, index 4 starts with no map event and a third argument of 500004.
    interpreter->StartCommonEvent(commonEventIndex, -1, 500000 + commonEventIndex);
  }
  // Run may retire this interpreter (a refresh inside one of its commands); the object
  // lives on until the outermost Run returns, so a local pointer is safe here.
  Game_EventInterpreter* in = interpreter.get();
  in->Run();
}

void BuildParallelCommonEvents() {
  std::vector<ParallelCommonEvent>& list = LiveEventRunner().parallelCommonEvents;
  // A list that is not empty is left as it is, so building twice adds no duplicates.
  if (!list.empty()) return;
  for (size_t i = 0; i < GameCommonEvents.Size(); ++i) {
    const int type = GameCommonEvents.events[i].trigger & 0x0F;
    if (type == 2 || type == 3) list.emplace_back(static_cast<int>(i));
  }
}

void UpdateParallelCommonEvents() {
  for (ParallelCommonEvent& p : LiveEventRunner().parallelCommonEvents) p.UpdateCondition();
}

void RunParallelCommonEvents() {
  // The list is asked for again each time: a command may change it.
  for (size_t i = 0; i < LiveEventRunner().parallelCommonEvents.size(); ++i)
    LiveEventRunner().parallelCommonEvents[i].Run();
}
