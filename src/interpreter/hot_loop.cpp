// The hot loop: a run of decoded lines performed with the line and the frame's count in
// locals (docs/interpreter.md, "Speed").
//
// The hot forms (arithmetic, loop ends, breaks and continues, one-comparison conditions,
// case markers, plain jumps, database and XY-array cells that need no report) run inline.
// Only hot forms run between two decodings, and they write integers alone (an XY form may
// grow or create an array, never take one out of the store), so a decoded cell or array
// stays where it is; every other form goes through ExecuteFastForm with the interpreter
// in step, after which every line is decoded again (the store may have grown, moved or
// been replaced).
//
// Lists the pass has not rewritten (map-event pages, a common event's own commands the
// pass left alone) take the same loop through the general forms that have a decoded one.
// These follow their handlers' rules exactly; the pass's forms are never made from them.
// Every rule a line follows is written once, where its handler finds it too: the
// arithmetic in variable_math.h, the comparisons in commands_condition.h, the loop and
// case steps in flow_steps.h, the variable command in commands_variable.h.
#include <algorithm>
#include <vector>

#include "display/event_screen_seams.h"
#include "display/scene_requests.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/records.h"
#include "interpreter/call_in_place.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/fast_data_forms.h"
#include "interpreter/flow_steps.h"
#include "interpreter/hot_line.h"
#include "interpreter/hot_memo.h"
#include "interpreter/leaf_call.h"
#include "interpreter/speedup.h"
#include "map/map_transfer.h"

namespace {

// The string command returns to the run loop, which looks at the frame's state before it
// runs the next command. Performed in place, the set must find nothing there that would
// stop the frame after it or report: no wait, no child, a scene in effect, no save loaded,
// no database report pending. (The frame's command limit falls alike either way.)
bool RunLoopStepsOn(const Game_EventInterpreter& in) {
  return SceneInEffect() > 0 && !LoadedThisFrame && DatabaseAccessErrorFlag < 1 && !SceneRequests.reloadPending &&
         !in.child && in.textInputHandle == 0 && in.waitDownload == 0 && !in.waitMessage &&
         in.waitCharacter == kNoWaitCharacter && !in.waitAllRoutes && !in.waitScroll && !in.waitInput &&
         in.inputWaitCount <= 0 && in.waitFrames <= 0 && !TransitionHoldsEvents() && !TransferToOtherMapPending();
}

// A decoded line that only computes cells: an arithmetic form, a plain variable command or
// a command that does nothing.
bool IsPureLine(const HotLine& h) {
  return IsArithmeticKind(h.kind) || h.kind == kHotPlainVariable || h.kind == kHotNothing;
}

inline void PerformPureLine(const HotLine& h) {
  if (IsArithmeticKind(h.kind)) PerformArithmeticForm(h.kind, h.cells);
  else if (h.kind == kHotPlainVariable) PerformPlainVariable(h.plain);
}

// A loop end going back to its start, lines (start, end) between them: when every one of
// them is decoded in this run and pure, the loop goes round in place while its counter
// lasts and the frame's command budget leaves room for whole rounds (each round counts its
// lines and the loop end, as the lines one by one would). `count` is the budget used before
// this loop end; answers the commands the rounds performed.
int RepeatPureBody(const HotLine* lines, uint64_t stamp, uint64_t keepStamp, int start, int end, int32_t& counter,
                   int count) {
  if (counter <= 0 || start + 1 >= end) return 0;
  for (int i = start + 1; i < end; ++i)
    if ((lines[i].stamp != stamp && lines[i].stamp != keepStamp) || !IsPureLine(lines[i])) return 0;
  const int perRound = end - start;  // the body and the loop end
  const int64_t room = (int64_t{kFrameCommandLimit} - 1 - (count + 1)) / perRound;
  const int32_t rounds = static_cast<int32_t>(std::min<int64_t>(counter, std::max<int64_t>(room, 0)));
  const HotLine* const first = lines + start + 1;
  const HotLine* const last = lines + end;
  if (perRound == 2) {
    const HotLine& only = *first;
    for (int32_t r = 0; r < rounds; ++r) PerformPureLine(only);
  } else {
    for (int32_t r = 0; r < rounds; ++r)
      for (const HotLine* h = first; h != last; ++h) PerformPureLine(*h);
  }
  counter -= rounds;
  return rounds * perRound;
}

// A call DecodePlainLine marked: decoded into the memo's leaf calls, or performed with the
// callee's frame (PerformCallInPlace).
void DecodeLeafLine(HotLine& h, const Game_EventInterpreter& in, const EventCommand& c, HotMemo& m) {
  LeafCall call;
  if (!DecodeLeafCall(in, c, call)) {
    h.kind = kHotCall;
    return;
  }
  h.leafCall = static_cast<uint32_t>(m.leafCalls.size());
  m.leafCalls.push_back(std::move(call));
}

}  // namespace

HotRunEnd RunFastForms(Game_EventInterpreter& in, const EventCommandList& list) {
  const EventCommand* const commands = list.data();
  const int size = static_cast<int>(list.size());
  HotMemo* memo = &MemoFor(in, list);
  HotLine* lines = memo->lines.data();
  // Lines decoded in this entry alone carry its own stamp.
  uint64_t stamp = NextHotStamp();
  memo->leafCalls.clear();
  HotSets hot;
  hot.Take();
  const int firstLine = in.line;
  const int firstCount = CommandsThisFrame;
  int line = firstLine;
  int count = firstCount;
  HotRunEnd end = HotRunEnd::kDispatch;  // a call's, performed with the callee's frame
  for (;;) {
    if (static_cast<uint32_t>(line) >= static_cast<uint32_t>(size)) {
      line -= 1;  // the dispatch loop ends the list
      break;
    }
    const int performed = line;
    HotLine& h = lines[line];
    if (h.stamp != stamp && h.stamp != memo->keepStamp) {
      DecodeHotLine(h, commands[line], hot);
      if (h.kind == kHotLeave) DecodePlainLine(h, list, line);
      if (h.kind == kHotLeafCall) DecodeLeafLine(h, in, commands[line], *memo);
      h.stamp = KeptBetweenEntries(h, *memo) ? memo->keepStamp : stamp;
    }
    switch (h.kind) {
      case kHotLoopEnd:
        if (LoopGoesRound(in.loopCounters)) {
          count += RepeatPureBody(lines, stamp, memo->keepStamp, h.next, line, in.loopCounters.back(), count);
          line = h.next;
        } else {
          PopLoop(in);
        }
        break;
      case kHotJump: line = h.next; break;
      case kHotBreak:
        line = h.next;
        PopLoop(in);
        break;
      case kHotContinue:
        if (LoopGoesRound(in.loopCounters)) {
          line = h.next;
        } else {
          line = h.other;
          PopLoop(in);
        }
        break;
      case kHotElse: line = CaseMarkerStep(h, in.branchResults, line); break;
      case kHotDatabase:
        // One integer written or read, nothing grown or reported: the decoded lines hold.
        if (FastDatabaseStep(commands[line])) break;
        goto slow;
      case kHotXyCell:
        // A cell inside the limits written or read: XY arrays hold no variable cells, and
        // the form takes no array out of the store, so the decoded lines hold.
        FindArrayInThisEntry(h, stamp);
        if (PerformHotXyCell(h.xy)) break;
        goto slow;
      case kHotSlow:
      slow: {
        const EventCommand& c = commands[line];
        const int32_t code = c.args[0];
        in.line = line;
        in.currentCommand = &c;
        ProcessingLine = line;
        CommandsThisFrame = count;
        ExecuteFastForm(in);
        line = in.line;
        // Database and XY-array forms may report or fall back to their general commands:
        // the dispatch loop takes over after them, with its checks.
        if (IsFastDataCode(code)) {
          ++count;
          goto done;
        }
        // A general command may have grown or moved the store: the lines of this entry are
        // decoded afresh, the kept ones too unless their memo still holds.
        stamp = NextHotStamp();
        hot.Take();
        memo = &MemoFor(in, list);
        memo->leafCalls.clear();
        lines = memo->lines.data();
        break;
      }
      case kHotPlainVariable: PerformPlainVariable(h.plain); break;
      case kHotPlainLoopEnd:
        if (h.next >= 0 && LoopGoesRound(in.loopCounters)) {
          count += RepeatPureBody(lines, stamp, memo->keepStamp, h.next, line, in.loopCounters.back(), count);
          line = h.next;
        } else {
          PopLoop(in);
        }
        break;
      case kHotNothing: break;
      case kHotPrecomputedVariable:
        PerformPrecomputedVariable(h.next, h.other, *h.cells.target, *h.cells.left, *h.cells.right);
        break;
      case kHotPlainCondition: BranchSlot(h, in.branchResults) = PerformPlainCondition(h.condition); break;
      case kHotPlainBranchEnd: BranchSlot(h, in.branchResults) = kNoBranchResult; break;
      case kHotStringSet:
        if (RunLoopStepsOn(in) && PerformStringSetForm(h.stringSet)) break;
        line -= 1;  // the general command runs it
        goto done;
      case kHotPlainDatabase:
        if (PlainDatabaseStep(h)) break;
        line -= 1;
        goto done;
      case kHotPlainXyCell:
        FindArrayInThisEntry(h, stamp);
        if (PlainXyCellStep(h)) break;
        line -= 1;
        goto done;
      case kHotLoopStart:
        PushLoop(in.loopIndents, in.loopCounters, h.indent, RoundsAfterTheFirst(h.cells.leftLiteral));
        break;
      case kHotWaitNone:
        // The wait returns to the run loop, whose next pass finds nothing to wait for.
        if (RunLoopStepsOn(in)) {
          in.waitFrames = 0;
          break;
        }
        line -= 1;
        goto done;
      case kHotLeafCall: {
        const int after = RunLoopStepsOn(in) ? PerformLeafCall(in, memo->leafCalls[h.leafCall], count) : kLeafCallNotRun;
        if (after == kLeafCallNotRun) goto call;  // the callee's frame runs as a child's
        if (after == kLeafCallHandedOver) {
          // The callee's child stands at the line it could not perform in place.
          end = RunHandedOverCall(in, list, line);
          goto called;
        }
        count = after - 1;  // the step below counts the caller's move to its next line
        break;
      }
      case kHotCall:
      call:
        if (SceneRequests.reloadPending) {
          line -= 1;  // the dispatch loop ends the command before it
          goto done;
        }
        end = PerformCallInPlace(in, list, line, count);
      called:
        if (end != HotRunEnd::kDispatch) return end;
        // The callee may have changed anything: the lines are decoded afresh, the kept ones
        // too unless their memo still holds.
        count = CommandsThisFrame;
        stamp = NextHotStamp();
        hot.Take();
        memo = &MemoFor(in, list);
        memo->leafCalls.clear();
        lines = memo->lines.data();
        line += 1;
        continue;
      default:
        if (IsArithmeticKind(h.kind)) {
          PerformArithmeticForm(h.kind, h.cells);
          break;
        }
        if (IsConditionKind(h.kind)) {
          line = ComparisonStep(h, in.branchResults);
          break;
        }
        // kHotLeave
        line -= 1;
        goto done;
    }
    if (++count >= kFrameCommandLimit) {
      // The frame ends on this command: as in the dispatch loop, the place stays on it
      // wherever it jumped to.
      in.line = line;
      in.currentCommand = &commands[performed];
      ProcessingLine = performed;
      CommandsThisFrame = count;
      return HotRunEnd::kDispatch;
    }
    line += 1;
  }
done:
  if (count == firstCount) {
    // Nothing performed: the dispatch loop runs the first line itself.
    in.line = firstLine;
    return HotRunEnd::kNotRun;
  }
  in.line = line;
  if (line >= 0 && line < size) in.currentCommand = &commands[line];
  ProcessingLine = line;
  CommandsThisFrame = count;
  return HotRunEnd::kDispatch;
}
