#include "interpreter/call_values.h"

#include "gamedata/processing_location.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"

namespace {

// The integer cell an operand of `in` names when it is a variable or a common self
// variable that exists; null for anything else (literals, texts, map self variables,
// databases, system and character values), which the general functions handle.
int32_t* PlainCell(CallerIds in, int32_t code) {
  code = ResolveThisCommonSelfId(code, in.commonEventId);
  const uint32_t normal = static_cast<uint32_t>(code) - static_cast<uint32_t>(variable_id::kVariableSetFirst);
  const uint32_t self = static_cast<uint32_t>(code) - static_cast<uint32_t>(variable_id::kCommonSelfFirst);
  if (normal >= 1000000u && self >= 1000000u) return nullptr;
  return ResolveCell(code);
}

// A value may be written around the store only while no assignment is logged.
bool WritesUnwatched() { return ValWatchList.empty(); }

// A read and a write through the store leave its one-shot map choice used up: the same
// is left here when both are skipped.
void ConsumeMapOverride() { LiveVariables.mapOverride = -1; }

}  // namespace

CallerIds IdsOf(const Game_EventInterpreter& caller) { return {caller.mapEventId, caller.commonEventId}; }

void PassNumberArguments(Game_EventInterpreter& caller, const int32_t* operands, int count, int32_t selfBase) {
  const bool unwatched = WritesUnwatched();
  for (int i = 0; i < count; ++i) {
    const int32_t operand = operands[i];
    int32_t* to = unwatched ? ResolveCell(selfBase + i) : nullptr;
    const int32_t* from = !to || operand < variable_id::kLiteralBound ? nullptr : PlainCell(IdsOf(caller), operand);
    if (to && (from || operand < variable_id::kLiteralBound)) {
      ConsumeMapOverride();
      *to = from ? *from : operand;
    } else {
      ::SetVariable(selfBase + i, caller.GetVariable(operand));
    }
  }
}

bool ResolveReturnTarget(CallerIds caller, int32_t v, int32_t& target) {
  if (IsThisCommonSelfId(v)) {
    target = ResolveThisCommonSelfId(v, caller.commonEventId);
  } else if (IsThisMapSelfId(v)) {
    if (caller.mapEventId == -1) return false;
    target = ResolveThisMapSelfId(v, caller.mapEventId);
  } else {
    target = ResolveThisEventInfoId(v, caller.mapEventId);
  }
  return true;
}

bool PlainArgumentCopies(CallerIds caller, const int32_t* operands, int count, int32_t selfBase, PlainCopy* copies) {
  if (!WritesUnwatched()) return false;
  for (int i = 0; i < count; ++i) {
    PlainCopy& copy = copies[i];
    copy.to = ResolveCell(selfBase + i);
    copy.from = nullptr;
    copy.literal = operands[i];
    if (!copy.to) return false;
    if (operands[i] >= variable_id::kLiteralBound && !(copy.from = PlainCell(caller, operands[i]))) return false;
  }
  return true;
}

bool PlainReturnCopy(CallerIds caller, int32_t target, int32_t source, PlainCopy& copy) {
  const int kind = source % 100;
  if ((kind >= 5 && kind <= 9) || !WritesUnwatched()) return false;
  copy.from = ResolveCell(source);
  copy.to = PlainCell(caller, target);
  return copy.from && copy.to;
}

void ReturnCallValue(Game_EventInterpreter& caller) {
  if (caller.returnTarget == 0) return;
  const int source = caller.returnSource % 100;
  if (source >= 5 && source <= 9) {
    caller.SetString(caller.returnTarget, caller.GetString(caller.returnSource));
  } else {
    const int32_t* from = WritesUnwatched() ? ResolveCell(caller.returnSource) : nullptr;
    int32_t* to = from ? PlainCell(IdsOf(caller), caller.returnTarget) : nullptr;
    if (to) {
      ConsumeMapOverride();
      *to = *from;
    } else {
      caller.SetVariable(caller.returnTarget, caller.GetVariable(caller.returnSource));
    }
  }
  caller.returnTarget = caller.returnSource = 0;
}
