// The forms the speed-up pass writes, performed one at a time: the handler of every fast
// code (the dispatch loop's way; the hot loop performs most of them itself, by the same
// rules: interpreter/flow_steps.h, variable_math.h, commands_condition.h).
#include <vector>

#include "gamedata/records.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/commands_condition.h"
#include "interpreter/commands_variable.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/fast_data_forms.h"
#include "interpreter/fast_form_codes.h"
#include "interpreter/flow_steps.h"
#include "interpreter/speedup.h"
#include "interpreter/variable_math.h"

namespace {

// Runs the general variable command (121) through its registered row. It reports the command as
// handled even when no handler is registered, so a fallback never looks like a failure to the
// caller.
bool RunGeneralVariable(Game_EventInterpreter& in) {
  const CommandRow& row = FindCommandRow(121);
  if (row.handler) row.handler(in);
  return true;
}

// An arithmetic form; the general command runs when an operand no longer resolves.
bool FastVariable(Game_EventInterpreter& in, int32_t code) {
  const EventCommand& c = *in.currentCommand;
  // Operand 0 is the target cell and operands 1 and 2 are the left and right values. Fewer than
  // three operands, a target that no longer resolves, or a form ArithmeticFormValue refuses all
  // fall through to the general command.
  if (c.operands.size() >= 3) {
    int32_t* target = ResolveCell(c.operands[0]);
    int32_t left = 0;
    int32_t right = 0;
    if (target && ReadOperand(c.operands[1], left) && ReadOperand(c.operands[2], right) &&
        variable_math::ArithmeticFormValue(code - kFastVariableFirst, *target, left, right, *target))
      return true;
  }
  return RunGeneralVariable(in);
}

}  // namespace

// Takes only an entry with exactly eight jump targets whose first is kind 1 or 2; anything else
// returns false and leaves the command to the caller. Kind 2 passes 0 as the right value instead
// of reading operand 2.
bool RunPrecomputedVariable(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.jumpTargets.size() != 8 || c.operands.size() < 3) return false;
  const int kind = c.jumpTargets[0];
  if (kind != 1 && kind != 2) return false;
  int32_t* t = ResolveCell(c.operands[0]);
  if (!t) return false;
  PerformPrecomputedVariable(c.jumpTargets[1], c.jumpTargets[2], *t, ReadOperand(c.operands[1]),
                             kind == 2 ? 0 : ReadOperand(c.operands[2]));
  return true;
}

// Tests the variable, database and XY ranges first, then the exact codes, and the condition range
// last. It returns true in every case.
bool ExecuteFastForm(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  const int32_t code = c.args[0];
  const std::vector<int32_t>& jt = c.jumpTargets;
  if (code >= kFastVariableFirst && code <= kFastVariableLast) return FastVariable(in, code);
  if (code == kFastDatabaseWrite || code == kFastDatabaseRead) {
    RunFastDatabaseCell(in);
    return true;
  }
  if (IsFastXyCode(code)) {
    RunFastXyArrayCell(in);
    return true;
  }
  switch (code) {
    case kSkipRun:
    case kFastLoopSkip:
    case kFastEndlessLoopEnd:
      // These forms only jump. A missing jump target leaves the line unchanged.
      if (!jt.empty()) in.line = jt[0];
      return true;
    case kFastLoopBreak:
      if (!jt.empty()) in.line = jt[0];
      // Jumps first, then closes the innermost loop.
      PopLoop(in);
      return true;
    case kFastLoopContinue:
      if (jt.size() < 2) return true;
      // With targets {a, b}, a loop with rounds left goes to a; otherwise it goes to b and closes
      // the loop. Fewer than two targets does nothing.
      if (LoopGoesRound(in.loopCounters)) {
        in.line = jt[0];
      } else {
        in.line = jt[1];
        PopLoop(in);
      }
      return true;
    case kFastCountedLoopEnd:
      // With no target, the loop is closed whatever its counter.
      if (jt.empty()) PopLoop(in);
      else if (LoopGoesRound(in.loopCounters)) in.line = jt[0];
      else PopLoop(in);
      return true;
    case kFastElse:
      // When the branch result does not name argument 1, the line is set one before jt[1].
      if (!EntersCase(in.BranchResult(), in.Arg(1)) && jt.size() >= 2) in.line = jt[1] - 1;
      return true;
    default:
      break;
  }
  if (code >= kFastConditionFirst && code <= kFastConditionLast) {
    // Clears the branch result even when the form is too short to compare. For example, code
    // 111002 runs comparison 2 and goes to jt[6] when it holds, or to jt[10] when it does not.
    in.BranchResult() = kNoBranchResult;
    if (jt.size() < 11 || c.operands.size() < 2) return true;
    const bool holds = NumberConditionHolds(code - kFastConditionFirst, ReadOperand(c.operands[0]),
                                            ReadOperand(c.operands[1]));
    in.line = holds ? jt[6] : jt[10];
  }
  return true;
}

void RegisterFastForms() {
  RegisterCommandHandler(kSkipRun, ExecuteFastForm);
  for (int32_t code = kFastConditionFirst; code <= kFastConditionLast; ++code) RegisterCommandHandler(code, ExecuteFastForm);
  RegisterCommandHandler(kFastLoopBreak, ExecuteFastForm);
  RegisterCommandHandler(kFastLoopContinue, ExecuteFastForm);
  RegisterCommandHandler(kFastLoopSkip, ExecuteFastForm);
  for (int32_t code = kFastVariableFirst; code <= kFastVariableLast; ++code) RegisterCommandHandler(code, ExecuteFastForm);
  RegisterCommandHandler(kFastDatabaseWrite, ExecuteFastForm);
  RegisterCommandHandler(kFastDatabaseRead, ExecuteFastForm);
  // Skips codes whose op exceeds 4, so 255000–255004 are registered but 255005–255099 are not.
  for (int32_t code = kFastXyFirst; code <= kFastXyLast; ++code)
    if (IsFastXyCode(code)) RegisterCommandHandler(code, ExecuteFastForm);
  RegisterCommandHandler(kFastElse, ExecuteFastForm);
  RegisterCommandHandler(kFastEndlessLoopEnd, ExecuteFastForm);
  RegisterCommandHandler(kFastCountedLoopEnd, ExecuteFastForm);
}
