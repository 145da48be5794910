#include "interpreter/call_in_place.h"

#include "display/event_screen_seams.h"
#include "display/scene_requests.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/processing_location.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/run_loop.h"
#include "map/event_seams.h"
#include "map/map_transfer.h"

namespace {

constexpr int32_t kCallCode = 210;

// The caller's own waits: none is set while it runs commands, and a callee's commands set
// only the callee's.
bool CallerWaits(const Game_EventInterpreter& in) {
  return in.textInputHandle != 0 || in.waitDownload != 0 || in.waitMessage || in.waitCharacter != kNoWaitCharacter ||
         in.waitAllRoutes || in.waitScroll || in.waitInput || in.inputWaitCount > 0 || in.waitFrames > 0;
}

// The dispatch loop's way to the call at `line`: its place.
void PlaceOnCall(Game_EventInterpreter& in, const EventCommandList& list, int line) {
  in.line = line;
  in.currentCommand = &list[static_cast<size_t>(line)];
  ProcessingLine = line;
}

// What follows the call's command once it has made the child; `size` is the list's size
// before the command.
HotRunEnd RunChildOfCall(Game_EventInterpreter& in, const EventCommandList& list, int line, size_t size) {
  // The run loop's looks after the command; where one of them acts, or no child was made,
  // the run loop takes over from here as ever.
  if (InterpreterRetired(in) || SceneInEffect() <= 0 || DatabaseAccessErrorFlag >= 1 || LoadedThisFrame || !in.child)
    return HotRunEnd::kStepOn;
  // The caller steps on and its next pass counts itself (the frame's limit cannot be
  // passed: the hot loop runs no command at the limit), then runs the child's frame.
  in.line = line + 1;
  CommandsThisFrame += 1;
  if (!RunCalledChild(in)) return HotRunEnd::kStop;
  // The rest of the caller's pass: its waits, an idle root's look for an auto-run event,
  // then its place, the map refresh it asks for and the running interpreter, before its
  // next command.
  if (CallerWaits(in) || TransitionHoldsEvents() || TransferToOtherMapPending() || SceneInEffect() == 0)
    return HotRunEnd::kStop;
  if (!in.Running()) {
    if (in.isRoot && in.callDepth == 0) in.CheckAutoRun();
    if (!in.Running()) return HotRunEnd::kStop;
  }
  ProcessingMapId = in.mapId;
  ProcessingMapEventId = in.mapEventId;
  ProcessingCommonEventId = in.commonEventId;
  ProcessingLine = in.line;
  RequestMapRefresh();
  CurrentInterpreter = &in;
  // At the frame's limit, with a reload asked or on another list, the dispatch loop
  // itself takes the caller's next command.
  if (CommandsThisFrame >= kFrameCommandLimit || SceneRequests.reloadPending || in.Commands() != &list ||
      list.size() != size)
    return in.ExecuteCommand() ? HotRunEnd::kStepOn : HotRunEnd::kStop;
  return HotRunEnd::kDispatch;
}

}  // namespace

HotRunEnd PerformCallInPlace(Game_EventInterpreter& in, const EventCommandList& list, int line, int count) {
  // The dispatch loop's way to the command: its place, then the handler (a returning one,
  // which counts nothing itself).
  const size_t size = list.size();
  PlaceOnCall(in, list, line);
  CommandsThisFrame = count;
  const CommandRow& row = FindCommandRow(kCallCode);
  if (!row.handler) return HotRunEnd::kStepOn;
  if (!row.handler(in)) return HotRunEnd::kStop;
  return RunChildOfCall(in, list, line, size);
}

HotRunEnd RunHandedOverCall(Game_EventInterpreter& in, const EventCommandList& list, int line) {
  PlaceOnCall(in, list, line);
  return RunChildOfCall(in, list, line, list.size());
}
