#include "interpreter/leaf_call.h"

#include <array>

#include "gamedata/common_events.h"
#include "gamedata/event_waits.h"
#include "gamedata/frame_state.h"
#include "gamedata/records.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/call_child.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/flow_steps.h"
#include "interpreter/speedup.h"
#include "map/event_seams.h"

namespace {

constexpr int32_t kCommonCodeBase = 500000;
constexpr int32_t kLastCommonCode = 599999;  // above: counted from the running common event
// A longer callee goes through the run loop.
constexpr size_t kLeafLines = 16;
// Calls nested deeper in a callee go through the run loop (a callee calling itself would
// be decoded again at every level).
constexpr int kLeafNesting = 3;

bool DecodeCallOf(CallerIds caller, int callDepth, const EventCommand& call, int nesting, LeafCall& out);

// Whether a decoded line of the callee at `line` only computes cells, branches forward or
// goes back to the start of a loop (or hands the call over).
bool LeafLine(const HotLine& h, int line) {
  if (IsArithmeticKind(h.kind)) return true;
  if (IsConditionKind(h.kind)) return h.next >= line && h.other >= line;
  switch (h.kind) {
    case kHotElse: return h.other >= line;
    case kHotJump:
    case kHotBreak: return h.next >= line;
    case kHotLoopEnd: return h.next >= 0 && h.next < line;
    case kHotPlainLoopEnd: return h.next < line;  // -1: no loop above, the end closes one
    case kHotContinue: return h.next >= 0 && h.next < line && h.other >= line;
    case kHotLoopStart:
    case kHotPlainCondition:
    case kHotPlainBranchEnd:
    case kHotPlainVariable:
    case kHotPrecomputedVariable:
    case kHotNothing:
    case kHotWaitNone:
    case kHotDatabase:
    case kHotXyCell:
    case kHotPlainDatabase:
    case kHotPlainXyCell:
    case kHotStringSet:
    case kHotLeafCall: return true;  // a call the decoder made a leaf call of its own
    default: return false;
  }
}

// The callee's lines before its end code, its list's last line, each decoded as the hot
// loop decodes it and one of LeafLine's (so that the child, were the call handed over
// there, would perform it as its hot loop does).
bool DecodeLeafLines(const EventCommandList& callee, CallerIds self, int callDepth, int nesting, LeafCall& out) {
  out.lines.clear();
  out.calls.clear();
  out.commands = callee.data();
  out.straight = true;
  out.mostLines = 0;
  out.tailMost.clear();
  if (callee.empty() || callee.size() > kLeafLines + 1 || callee.back().args.empty() ||
      callee.back().args[0] != kEndOfListCode)
    return false;
  const int last = static_cast<int>(callee.size()) - 1;
  out.lines.resize(static_cast<size_t>(last));  // decoded lines point into themselves: none may move
  HotSets hot;
  hot.Take();
  for (int k = 0; k < last; ++k) {
    HotLine& h = out.lines[static_cast<size_t>(k)];
    const EventCommand& command = callee[static_cast<size_t>(k)];
    DecodeHotLine(h, command, hot);
    if (h.kind == kHotLeave) DecodePlainLine(h, callee, k);
    if (!LeafLine(h, k)) return false;
    if (!IsArithmeticKind(h.kind)) out.straight = false;
    out.tailMost.push_back(1);
    if (h.kind != kHotLeafCall) continue;
    // A call of the callee's own: a leaf call by number, counted as the callee's hot loop
    // counts it (its lines and three passes for the line).
    if (nesting >= kLeafNesting) return false;
    h.leafCall = static_cast<uint32_t>(out.calls.size());
    LeafCall& inner = out.calls.emplace_back();
    if (!DecodeCallOf(self, callDepth, command, nesting + 1, inner) || inner.namedBy) return false;
    out.tailMost.back() += inner.mostLines + 2;
  }
  // Each line's own count, summed from the last back.
  out.tailMost.push_back(0);
  for (int k = last - 1; k >= 0; --k) out.tailMost[static_cast<size_t>(k)] += out.tailMost[static_cast<size_t>(k) + 1];
  out.mostLines = out.tailMost[0];
  return true;
}

// A call's run in place: the frame's budget left for loops to go round, and where the
// callee's lines stopped at one they could not perform in place: the calls from the
// innermost out, each with the line its child stands on (the innermost's line, the call
// line of the others), and what the frame counted for them before that line beyond the
// passes of their children's Runs.
struct Handover {
  int budget = 0;
  int depth = 0;  // the entries of calls and lines in use (none is read past it)
  int counted = 0;
  std::array<LeafCall*, kLeafNesting + 1> calls;
  std::array<int, kLeafNesting + 1> lines;
};

// The call stops at `line`, after `performed` lines of its own: answers -1.
int HandOver(LeafCall& call, int line, int performed, Handover& handover) {
  handover.calls[static_cast<size_t>(handover.depth)] = &call;
  handover.lines[static_cast<size_t>(handover.depth)] = line;
  handover.depth += 1;
  handover.counted += performed;
  return -1;
}

// The callee's lines from its first, each step the hot loop's; answers the lines
// performed, or -1 when the callee was handed over. A line past the last is the end code,
// or past it: either ends the list.
int PerformCallBody(LeafCall& call, Handover& handover);

int PerformLeafLines(LeafCall& call, Handover& handover) {
  HotLine* const lines = call.lines.data();
  const int last = static_cast<int>(call.lines.size());
  if (call.straight) {
    for (int k = 0; k < last; ++k) PerformArithmeticForm(lines[k].kind, lines[k].cells);
    return last;
  }
  BranchResults& results = call.branchResults;
  int performed = 0;
  for (int line = 0; line < last; ++line, ++performed) {
    HotLine& h = lines[line];
    switch (h.kind) {
      case kHotElse: line = CaseMarkerStep(h, results, line); break;
      case kHotJump: line = h.next; break;
      case kHotLoopStart:
        PushLoop(call.loopIndents, call.loopCounters, h.indent, RoundsAfterTheFirst(h.cells.leftLiteral));
        break;
      case kHotLoopEnd:
      case kHotPlainLoopEnd:
      case kHotContinue:
        if (h.next >= 0) {
          // A round counts at most the lines from the loop's first on, once each; with no
          // room left for one the child takes the line.
          const int32_t round = call.tailMost[static_cast<size_t>(h.next) + 1];
          if (handover.budget < round) return HandOver(call, line, performed, handover);
          if (LoopGoesRound(call.loopCounters)) {
            handover.budget -= round;
            line = h.next;
            break;
          }
        }
        if (h.kind == kHotContinue) line = h.other;
        PopLoop(call.loopIndents, call.loopCounters);
        break;
      case kHotBreak:
        line = h.next;
        PopLoop(call.loopIndents, call.loopCounters);
        break;
      case kHotPlainCondition: BranchSlot(h, results) = PerformPlainCondition(h.condition); break;
      case kHotPlainBranchEnd: BranchSlot(h, results) = kNoBranchResult; break;
      case kHotPlainVariable: PerformPlainVariable(h.plain); break;
      case kHotPrecomputedVariable:
        PerformPrecomputedVariable(h.next, h.other, *h.cells.target, *h.cells.left, *h.cells.right);
        break;
      case kHotNothing:
      case kHotWaitNone: break;  // the child's own wait is clear
      case kHotDatabase:
        if (FastDatabaseStep(call.commands[line])) break;
        return HandOver(call, line, performed, handover);
      case kHotXyCell:
        if (PerformHotXyCell(h.xy)) break;
        return HandOver(call, line, performed, handover);
      case kHotPlainDatabase:
        if (PlainDatabaseStep(h)) break;
        return HandOver(call, line, performed, handover);
      case kHotPlainXyCell:
        if (PlainXyCellStep(h)) break;
        return HandOver(call, line, performed, handover);
      case kHotStringSet:
        // The child's own checks hold as the caller's did (RunLoopStepsOn).
        if (PerformStringSetForm(h.stringSet)) break;
        return HandOver(call, line, performed, handover);
      case kHotLeafCall: {
        const int inner = PerformCallBody(call.calls[h.leafCall], handover);
        // A child that stands in a call line counts its pass after the call too.
        if (inner < 0) return HandOver(call, line, performed + 1, handover);
        performed += inner + 2;
        break;
      }
      default:  // LeafLine let only these through
        if (IsConditionKind(h.kind)) line = ComparisonStep(h, results);
        else PerformArithmeticForm(h.kind, h.cells);
        break;
    }
  }
  // As the child's renewal leaves them.
  results.Clear();
  call.loopIndents.clear();
  call.loopCounters.clear();
  return performed;
}

inline int32_t Value(const int32_t* cell, int32_t literal) { return cell ? *cell : literal; }

// An argument of the command; 0 for one a short command lacks.
int32_t Arg(const IntList& args, size_t i) { return i < args.size() ? args[i] : 0; }

// The call `call` made by a caller running for `caller` at depth `callDepth`, its calls
// nested `nesting` deep.
bool DecodeCallOf(CallerIds caller, int callDepth, const EventCommand& call, int nesting, LeafCall& out) {
  const IntList& args = call.args;
  if (args.size() < 3) return false;
  // A callee named by a normal variable: the event it names now, performed while it names
  // the same one.
  out.namedBy = nullptr;
  out.code = args[1];
  if (static_cast<uint32_t>(args[1]) - static_cast<uint32_t>(variable_id::kVariableSetFirst) < 1000000u) {
    HotSets hot;
    hot.Take();
    if (!(out.namedBy = hot.Cell(args[1]))) return false;
    out.code = *out.namedBy;
  }
  if (out.code < kCommonCodeBase || out.code > kLastCommonCode) return false;
  const int c = out.code - kCommonCodeBase;
  if (c >= static_cast<int>(GameCommonEvents.Size()) || callDepth >= kMaxCallDepth) return false;
  const CommonEvent& callee = GameCommonEvents.events[static_cast<size_t>(c)];
  const int32_t flags = args[2];
  const int n = flags & 0x0F;
  if (((flags >> 4) & 0x0F) != 0) return false;  // text arguments
  std::array<int32_t, 16> numbers{};
  for (int i = 0; i < n; ++i) numbers[static_cast<size_t>(i)] = Arg(args, 3 + static_cast<size_t>(i));
  out.arguments.resize(static_cast<size_t>(n));
  if (!PlainArgumentCopies(caller, numbers.data(), n, CommonSelfVariableId(c, 0), out.arguments.data())) return false;
  out.returns = (flags & (1 << 24)) && callee.returnVariable != -1;
  if (out.returns) {
    out.returnSource = CommonSelfVariableId(c, callee.returnVariable);
    if (!ResolveReturnTarget(caller, Arg(args, 3 + static_cast<size_t>(n)), out.returnTarget) ||
        !PlainReturnCopy(caller, out.returnTarget, out.returnSource, out.returned))
      return false;
  }
  // The variable's read may leave the map choice set for a copy to use up: with no copy
  // the call goes the general way.
  if (out.namedBy && out.arguments.empty() && !out.returns) return false;
  // The callee runs for the caller's map event and for its own common event.
  return DecodeLeafLines(callee.commands, {caller.mapEventId, c}, callDepth + 1, nesting, out);
}

// The copies in, the callee's lines and the copy out: answers the lines performed, or -1
// when the callee was handed over (with no copy out).
int PerformCallBody(LeafCall& call, Handover& handover) {
  for (const PlainCopy& a : call.arguments) *a.to = Value(a.from, a.literal);
  const int performed = PerformLeafLines(call, handover);
  if (performed < 0) return -1;
  if (call.returns) *call.returned.to = *call.returned.from;
  // Each copy went around the store, which uses up its one-shot map choice.
  if (!call.arguments.empty() || call.returns) LiveVariables.mapOverride = -1;
  return performed;
}

// The caller's binding of the call's return value, as the call command leaves it.
void BindReturn(Game_EventInterpreter& caller, const LeafCall& call) {
  if (!call.returns) {
    caller.returnTarget = 0;
    return;
  }
  caller.returnTarget = call.returnTarget;
  caller.returnSource = call.returnSource;
}

// The children of a handed-over call made, from the caller's in, each as its call command
// makes it, standing on its line with the branch results its lines left; the count set
// for the caller's next pass and the children's Runs to bring it to where it stood.
void MakeHandedOverChildren(Game_EventInterpreter& in, const Handover& handover, int count) {
  Game_EventInterpreter* caller = &in;
  bool copied = false;
  for (int k = handover.depth - 1; k >= 0; --k) {
    LeafCall& call = *handover.calls[static_cast<size_t>(k)];
    const int line = handover.lines[static_cast<size_t>(k)];
    Game_EventInterpreter& child = StartCommonCallChild(*caller, call.code - kCommonCodeBase);
    BindReturn(*caller, call);
    // A child in a call line has stepped past it, as the run loop steps on after a call.
    child.line = k == 0 ? line : line + 1;
    child.currentCommand = call.commands + line;
    child.branchResults = call.branchResults;
    call.branchResults.Clear();
    child.loopIndents.swap(call.loopIndents);  // the child's are empty, as a fresh one's
    child.loopCounters.swap(call.loopCounters);
    copied = copied || !call.arguments.empty();
    caller = &child;
  }
  // The copies in went around the store, which used up its one-shot map choice.
  if (copied) LiveVariables.mapOverride = -1;
  CommandsThisFrame = count + handover.counted;
}

}  // namespace

bool DecodeLeafCall(const Game_EventInterpreter& in, const EventCommand& call, LeafCall& out) {
  return DecodeCallOf(IdsOf(in), in.callDepth, call, 0, out);
}

int PerformLeafCall(Game_EventInterpreter& in, LeafCall& call, int count) {
  // The caller's next pass, the child's pass, its lines (each at most once), its pass over
  // its ended list and the caller's step to its next line: none may reach the frame's limit.
  if (!LiveEventWaits().ended.empty() || count + call.mostLines + 4 >= kFrameCommandLimit ||
      (call.namedBy && *call.namedBy != call.code))
    return kLeafCallNotRun;
  Handover handover;
  handover.budget = kFrameCommandLimit - 1 - (count + call.mostLines + 4);
  const int performed = PerformCallBody(call, handover);
  if (performed < 0) {
    MakeHandedOverChildren(in, handover, count);
    return kLeafCallHandedOver;
  }
  if (!call.returns) in.returnTarget = 0;  // a call without a return value unbinds (the source stays)
  else in.returnTarget = in.returnSource = 0;
  // The passes the run loop would make ask for a map refresh (a command before the call in
  // this pass may have had one done); the processing place they leave is the caller's, as
  // it is now.
  RequestMapRefresh();
  return count + performed + 3;
}
