// Commands that steer the flow of a list: loops, labels and jumps, branch markers, and the
// simple commands that stop or pause an event or the game.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "display/event_screen_seams.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/system_links.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/flow_steps.h"
#include "map/event_seams.h"
#include "map/game_character.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "text/text_expand.h"

namespace {

constexpr int kLoopEnd = 498;
constexpr int kLabel = 212;

int32_t CodeOf(const EventCommand& c) { return c.args.empty() ? 0 : c.args[0]; }
bool IsLoopEnd(int32_t code) { return code == kLoopEnd || (code >= 498000 && code < 499000); }

void PushLoop(Game_EventInterpreter& in, int32_t indent, int32_t counter) {
  ::PushLoop(in.loopIndents, in.loopCounters, indent, counter);
}

int ListSize(const Game_EventInterpreter& in) {
  const EventCommandList* list = in.Commands();
  return list ? static_cast<int>(list->size()) : 0;
}

// ---- Loops ------------------------------------------------------------------------------

bool CommandLoopStart(Game_EventInterpreter& in) {
  PushLoop(in, in.currentCommand->indent, kEndlessLoopCount);
  return true;
}

bool CommandLoopCount(Game_EventInterpreter& in) {
  PushLoop(in, in.currentCommand->indent, RoundsAfterTheFirst(in.GetVariable(in.Arg(1))));
  // The count is read again for the test (a random count may differ).
  if (in.GetVariable(in.Arg(1)) <= 0) in.BreakLoop();
  return true;
}

bool CommandLoopBreak(Game_EventInterpreter& in) {
  in.BreakLoop();
  return true;
}

bool CommandLoopContinue(Game_EventInterpreter& in) {
  if (!in.loopCounters.empty() && in.loopCounters.back() <= 0) in.BreakLoop();
  else in.ContinueLoop();
  return true;
}

bool CommandLoopEnd(Game_EventInterpreter& in) {
  // A loop end met with no loop open (a jump into a body without a label edit) ends it.
  if (!LoopGoesRound(in.loopCounters)) {
    PopLoop(in);
    return true;
  }
  const int indent = in.currentCommand->indent;
  const EventCommandList* list = in.Commands();
  const int last = list ? std::min(in.line, static_cast<int>(list->size())) - 1 : -1;
  for (int i = last; i >= 0; --i) {
    if ((*list)[static_cast<size_t>(i)].indent == indent) {
      in.line = i;
      return true;
    }
  }
  // No loop start above: the loop ends here.
  PopLoop(in);
  return true;
}

// ---- Labels -----------------------------------------------------------------------------

std::string ExpandedLabel(Game_EventInterpreter& in, const std::string& text) {
  return ExpandTextCodes(text, in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
}

// Jumps to the first label whose text matches, opening and closing the loops that the
// jump enters and leaves on its way from the list's start.
bool CommandJumpToLabel(Game_EventInterpreter& in) {
  const EventCommand& jump = *in.currentCommand;
  if (!jump.jumpTargets.empty() && jump.jumpTargets.size() >= 3) {
    const size_t edits = static_cast<size_t>(jump.jumpTargets[2]);
    for (size_t e = 0; e < edits && 4 + 2 * e < jump.jumpTargets.size(); ++e) {
      const int32_t indent = jump.jumpTargets[3 + 2 * e];
      const int32_t counter = jump.jumpTargets[4 + 2 * e];
      if (indent == -1 && counter == -1) PopLoop(in);
      else PushLoop(in, indent, counter);
    }
    in.line = jump.jumpTargets[1];
    return true;
  }
  const std::string target = ExpandedLabel(in, in.StringArg(0));
  // One scan from the start. Before the jump and the label (state 0) the loop stack is
  // followed; after the jump (1) loops met on the way to the label are entered and left;
  // after the label (-1) loops between it and the jump are undone in front.
  std::vector<int32_t> stack;
  std::deque<int32_t> edits;  // -1 leaves a loop; a descriptor enters one
  int state = 0;
  int labelLine = -1;
  const int jumpLine = in.line;
  const int size = ListSize(in);
  for (int i = 0; i < size; ++i) {
    if (i == jumpLine) {
      if (state == 0) {
        state = 1;
        continue;
      }
      if (state == -1) break;
    }
    const EventCommand& c = *in.CommandAt(i);
    const int32_t code = CodeOf(c);
    const bool loopStart = code == 170 || code == 179 || code == 179000;
    const int32_t descriptor = c.indent * 10 + (code == 170 ? 1 : 0);
    if (loopStart) {
      stack.push_back(descriptor);
      if (state == 1) edits.push_back(descriptor);
      else if (state == -1) edits.push_front(-1);
    } else if (IsLoopEnd(code)) {
      if (state == 1) edits.push_back(-1);
      else if (state == -1 && !stack.empty()) edits.push_front(stack.back());
      if (!stack.empty()) stack.pop_back();
    } else if (code == kLabel && state != -1 && !c.strings.empty() && ExpandedLabel(in, c.strings[0]) == target) {
      labelLine = i;
      if (state == 1) break;
      state = -1;
    }
  }
  if (labelLine < 0) return true;
  for (int32_t edit : edits) {
    if (edit == -1) PopLoop(in);
    else PushLoop(in, edit / 10, edit % 10 == 1 ? kEndlessLoopCount : 0);
  }
  in.line = labelLine;
  return true;
}

// ---- Branch markers ---------------------------------------------------------------------

bool CommandBranchCase(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.jumpTargets.size() >= 2 && c.jumpTargets[0] == 2) {
    in.line = c.jumpTargets[1] - 1;
    return true;
  }
  if (EntersCase(in.BranchResult(), in.Arg(1))) return true;
  if (c.jumpTargets.size() >= 2 && c.jumpTargets[0] == 1) {
    in.line = c.jumpTargets[1] - 1;
    return true;
  }
  in.SkipToNextBranchMarker();
  return true;
}

bool CommandBranchCaseOther(Game_EventInterpreter& in) {
  if (EntersCase(in.BranchResult(), in.Arg(1))) return true;
  in.SkipToNextBranchMarker();
  return true;
}

bool CommandBranchEnd(Game_EventInterpreter& in) {
  in.BranchResult() = kNoBranchResult;
  return true;
}

// ---- Simple flow commands ---------------------------------------------------------------

bool CommandStopEvent(Game_EventInterpreter& in) {
  in.EndEvent();
  return true;
}

bool CommandEraseEvent(Game_EventInterpreter& in) {
  const int32_t target = in.GetVariable(in.Arg(1));
  int32_t frames = in.GetVariable(in.Arg(2));
  frames = frames < 0 ? 0 : in.GetVariable(in.Arg(2));
  if (in.Arg(1) >= 0) {
    const int index = MapEventIndex(target);
    if (index != -1) StartMapEventErase(index, frames);
    in.line += 1;
    return false;
  }
  if (in.mapEventId == -1) {
    // With no map event there is nothing to erase: the command stays on its line, frame
    // after frame, until the event is stopped otherwise. A common event reports it, once for
    // the stay rather than every frame (see docs/departures.md).
    if (in.commonEventId >= 0 && !in.eraseRefusalReported) {
      in.eraseRefusalReported = true;
      ReportError(true, GetMessageText(L"【エラー】イベントの一時消去：コモンイベントを一時消去することはできません。"), "",
                  FormatProcessingLocation(false));
    }
    return false;
  }
  if (in.mapId != CurrentMapId()) {
    in.EndEvent();
    return false;
  }
  // An event that is no longer on the map ends without a fade.
  const int index = MapEventIndex(in.mapEventId);
  if (index != -1) StartMapEventErase(index, frames);
  in.EndEvent();
  if (in.isRoot && in.callDepth == 0) in.CheckAutoRun();
  return false;
}

bool CommandReturnToTitle(Game_EventInterpreter& in) {
  AskScene(0);
  SetTitleReturnCause(kTitleReturnByCommand);
  in.EndEvent();
  return true;
}

// The game ends in order: the scene loop takes the asked scene -1 and shuts down.
bool CommandEndGame(Game_EventInterpreter& in) {
  AskScene(-1);
  in.EndEvent();
  return true;
}

bool CommandFreezeScreen(Game_EventInterpreter&) {
  SetMapDrawingFrozen(true);
  return true;
}

bool CommandUnfreezeScreen(Game_EventInterpreter&) {
  SetMapDrawingFrozen(false);
  return true;
}

bool CommandWait(Game_EventInterpreter& in) {
  in.waitFrames = in.GetVariable(in.Arg(1)) >= 0 ? in.GetVariable(in.Arg(1)) : 0;
  return true;
}

bool CommandMoveRoute(Game_EventInterpreter& in) {
  Game_Character* c = in.CharacterByCode(in.Arg(1));
  if (!c || in.currentCommand->route.empty()) return true;
  const int32_t code = in.GetVariable(in.Arg(1));
  const int32_t id = code == -1 ? in.mapEventId : code;
  if (id >= 0 && GameDataVersion >= 317) RefreshMapEventPage(MapEventIndex(id), 1);
  const MoveRoute& given = in.currentCommand->route[0];
  if (given.options[5] & 4) in.waitCharacter = in.Arg(1);
  MoveRoute route = given;
  if (GameDataVersion >= 230) route = in.ResolveMoveRouteArguments(route);
  ForceMoveRoute(*c, route);
  return true;
}

bool CommandWaitMoveRoutes(Game_EventInterpreter& in) {
  in.waitAllRoutes = true;
  return true;
}

}  // namespace

// ---- Loop helpers -----------------------------------------------------------------------

void Game_EventInterpreter::BreakLoop() {
  if (loopIndents.empty()) return;
  const int32_t indent = loopIndents.back();
  const int last = ListSize(*this) - 1;
  for (int i = line + 1; i < last; ++i) {
    const EventCommand& c = *CommandAt(i);
    if (IsLoopEnd(CodeOf(c)) && c.indent == indent) {
      PopLoop(*this);
      line = i;
      return;
    }
  }
}

void Game_EventInterpreter::ContinueLoop() {
  if (loopIndents.empty()) return;
  loopCounters.back() -= 1;
  const int32_t indent = loopIndents.back();
  for (int i = line - 1; i >= 0; --i) {
    if (CommandAt(i)->indent == indent) {
      line = i;
      return;
    }
  }
}

void Game_EventInterpreter::SkipToNextBranchMarker() {
  const int indent = currentCommand ? currentCommand->indent : 0;
  const int size = ListSize(*this);
  for (int i = line + 1; i < size; ++i) {
    if (CommandAt(i)->indent == indent) {
      line = i - 1;
      return;
    }
  }
  // No marker below: the scan stops at the list's end, where the event ends.
  line = size - 1;
}

void RegisterFlowCommands() {
  RegisterCommandHandler(170, CommandLoopStart);
  RegisterCommandHandler(179, CommandLoopCount);
  RegisterCommandHandler(171, CommandLoopBreak);
  RegisterCommandHandler(176, CommandLoopContinue);
  RegisterCommandHandler(498, CommandLoopEnd);
  RegisterCommandHandler(213, CommandJumpToLabel);
  RegisterCommandHandler(401, CommandBranchCase);
  RegisterCommandHandler(420, CommandBranchCase);
  RegisterCommandHandler(402, CommandBranchCaseOther);
  RegisterCommandHandler(421, CommandBranchCaseOther);
  RegisterCommandHandler(499, CommandBranchEnd);
  RegisterCommandHandler(172, CommandStopEvent);
  RegisterCommandHandler(173, CommandEraseEvent);
  RegisterCommandHandler(174, CommandReturnToTitle);
  RegisterCommandHandler(175, CommandEndGame);
  RegisterCommandHandler(177, CommandFreezeScreen);
  RegisterCommandHandler(178, CommandUnfreezeScreen);
  RegisterCommandHandler(180, CommandWait);
  RegisterCommandHandler(201, CommandMoveRoute);
  RegisterCommandHandler(202, CommandWaitMoveRoutes);
}
