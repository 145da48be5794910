#include "interpreter/interpreter_hooks.h"

#include <string>

#include "gamedata/database.h"
#include "gamedata/processing_location.h"
#include "interpreter/interpreter_state.h"

namespace {

std::string WithoutLineBreaks(std::string text) {
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p)) text.erase(p, 2);
  return text;
}

EventLocation RunningEventLocation(bool published) {
  EventLocation at;
  const Game_EventInterpreter* running = published ? nullptr : RunningInterpreter;
  if (running == nullptr) {
    at.mapEventId = LocationMapEventId;
    at.commonEventId = LocationCommonEventId;
    at.line = LocationLine;
    return at;
  }
  at.mapEventId = running->mapEventId;
  at.commonEventId = running->commonEventId;
  at.line = running->lineIndex;
  if (running->caller != nullptr) {
    at.callerChain = WithoutLineBreaks(FormatEventCallStack(running->caller, true));
  }
  return at;
}

void StopEvents() { FrameCommandCount = kFrameCommandLimit; }

}  // namespace

void RegisterInterpreterHooks() {
  SetProcessingLocationHooks({RunningEventLocation});
  SetDatabaseFailureHooks({nullptr, StopEvents});
}
