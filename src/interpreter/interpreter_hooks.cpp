/*
 * Installs the interpreter's hooks into the game data: a source of the processing location that
 * reports the running interpreter's place and its caller chain, and a query of whether the root
 * interpreter is running.
 */
#include "interpreter/interpreter_hooks.h"

#include <string>

#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/processing_location.h"
#include "interpreter/event_interpreter.h"
#include "picture/picture_list.h"
#include "sound_input/download_state.h"
#include "text/text_expand.h"

namespace {

std::string WithoutLineBreaks(std::string text) {
  // Only "\r\n" pairs are removed, so the call stack's " <- \r\n" joins become " <- " on one line.
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p)) text.erase(p, 2);
  return text;
}

EventLocation RunningEventLocation(bool published) {
  // A published request, or no running interpreter, falls back to the published location.
  const Game_EventInterpreter* running = published ? nullptr : CurrentInterpreter;
  if (running == nullptr) return PublishedEventLocation();
  EventLocation at;
  at.mapEventId = running->mapEventId;
  at.commonEventId = running->commonEventId;
  at.line = running->line;
  at.commandRunning = true;
  if (running->parent != nullptr) {
    at.callerChain = WithoutLineBreaks(FormatEventCallStack(running->parent, true));
  }
  return at;
}

}  // namespace

void RegisterInterpreterHooks() {
  SetProcessingLocationHooks({RunningEventLocation});
  SetEventRunningQuery([] { return RootInterpreter().Running(); });
}
