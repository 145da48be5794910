/*
 * The constructor saves the running interpreter and sets the location globals to -1; the
 * destructor restores only the interpreter.
 */
#include "interpreter/processing_context.h"

#include "gamedata/frame_state.h"
#include "interpreter/event_interpreter.h"

ProcessingContextAside::ProcessingContextAside() : kept_(CurrentInterpreter) {
  ProcessingMapEventId = -1;
  ProcessingCommonEventId = -1;
  ProcessingLine = -1;
  CurrentInterpreter = nullptr;
}

ProcessingContextAside::~ProcessingContextAside() { CurrentInterpreter = kept_; }
