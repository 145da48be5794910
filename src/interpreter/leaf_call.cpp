#include "interpreter/leaf_call.h"

#include <array>

#include "gamedata/common_events.h"
#include "gamedata/event_waits.h"
#include "gamedata/frame_state.h"
#include "gamedata/records.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"
#include "map/event_seams.h"

namespace {

constexpr int32_t kCommonCodeBase = 500000;
constexpr int32_t kLastCommonCode = 599999;  // above: counted from the running common event
// A longer callee goes through the run loop.
constexpr size_t kLeafLines = 16;

// The callee's lines before its end code, each an arithmetic form whose cells resolve (as
// the form's handler then performs it in place and never runs the general command).
bool DecodeLeafForms(const EventCommandList& callee, std::vector<LeafForm>& forms) {
  forms.clear();
  forms.reserve(kLeafLines + 1);  // decoded records point into themselves: none may move
  HotSets hot;
  hot.Take();
  for (size_t k = 0; k < callee.size() && k <= kLeafLines; ++k) {
    const EventCommand& command = callee[k];
    if (command.args.empty()) return false;
    if (command.args[0] == kEndOfListCode) return true;
    LeafForm& f = forms.emplace_back();
    if (!DecodeArithmeticForm(command, hot, f.form, f.cells)) return false;
  }
  return false;  // no end code within reach
}

inline int32_t Value(const int32_t* cell, int32_t literal) { return cell ? *cell : literal; }

// An argument of the command; 0 for one a short command lacks.
int32_t Arg(const IntList& args, size_t i) { return i < args.size() ? args[i] : 0; }

}  // namespace

bool DecodeLeafCall(const Game_EventInterpreter& in, const EventCommand& call, LeafCall& out) {
  const IntList& args = call.args;
  if (args.size() < 3 || args[1] < kCommonCodeBase || args[1] > kLastCommonCode) return false;
  const int c = args[1] - kCommonCodeBase;
  if (c >= static_cast<int>(GameCommonEvents.Size()) || in.callDepth >= kMaxCallDepth) return false;
  const CommonEvent& callee = GameCommonEvents.events[static_cast<size_t>(c)];
  const int32_t flags = args[2];
  const int n = flags & 0x0F;
  if (((flags >> 4) & 0x0F) != 0) return false;  // text arguments
  std::array<int32_t, 16> numbers{};
  for (int i = 0; i < n; ++i) numbers[static_cast<size_t>(i)] = Arg(args, 3 + static_cast<size_t>(i));
  out.arguments.resize(static_cast<size_t>(n));
  if (!PlainArgumentCopies(in, numbers.data(), n, CommonSelfVariableId(c, 0), out.arguments.data())) return false;
  out.returns = (flags & (1 << 24)) && callee.returnVariable != -1;
  if (out.returns) {
    int32_t target = 0;
    if (!ResolveReturnTarget(in, Arg(args, 3 + static_cast<size_t>(n)), target) ||
        !PlainReturnCopy(in, target, CommonSelfVariableId(c, callee.returnVariable), out.returned))
      return false;
  }
  return DecodeLeafForms(callee.commands, out.forms);
}

int PerformLeafCall(Game_EventInterpreter& in, const LeafCall& call, int count) {
  const int forms = static_cast<int>(call.forms.size());
  // The caller's next pass, the child's pass, its forms, its pass over its ended list and
  // the caller's step to its next line: none may reach the frame's limit.
  if (!LiveEventWaits().ended.empty() || count + forms + 4 >= kFrameCommandLimit) return -1;
  for (const PlainCopy& a : call.arguments) *a.to = Value(a.from, a.literal);
  for (const LeafForm& f : call.forms) PerformArithmeticForm(f.form, f.cells);
  if (call.returns) *call.returned.to = *call.returned.from;
  // Each copy went around the store, which uses up its one-shot map choice.
  if (!call.arguments.empty() || call.returns) LiveVariables.mapOverride = -1;
  if (!call.returns) in.returnTarget = 0;  // a call without a return value unbinds (the source stays)
  else in.returnTarget = in.returnSource = 0;
  // The passes the run loop would make ask for a map refresh (a command before the call in
  // this pass may have had one done); the processing place they leave is the caller's, as
  // it is now.
  RequestMapRefresh();
  return count + forms + 3;
}
