// The values a common-event call carries: its number arguments, written into the callee's
// self variables, and its return value, copied back into the caller's variable once the
// callee has ended. Between plain integer cells (variables and common self variables, while
// no value is watched) they go straight from cell to cell; everything else goes through the
// interpreter's general variable functions, with their reports.
#pragma once

#include <cstdint>

struct Game_EventInterpreter;

// The events a caller runs for, which its relative operands name: its map event (-1 none)
// and its common event (-1 none).
struct CallerIds {
  int32_t mapEventId = -1;
  int32_t commonEventId = -1;
};
CallerIds IdsOf(const Game_EventInterpreter& caller);

// Self variables `selfBase` + i of the callee = the caller's operands[i], i below `count`.
void PassNumberArguments(Game_EventInterpreter& caller, const int32_t* operands, int count, int32_t selfBase);
// The caller's return binding carried out and cleared (nothing when none is bound).
void ReturnCallValue(Game_EventInterpreter& caller);

// The variable a call's return value goes to, from the call's operand `v` (the caller's
// relative self variables and event information made the caller's own). False when `v` is
// the running map event's self variable and the caller runs for no map event.
bool ResolveReturnTarget(CallerIds caller, int32_t v, int32_t& target);
// A copy that goes straight between cells: `*to` = `*from`, or `literal` when `from` is null.
struct PlainCopy {
  int32_t* to = nullptr;
  const int32_t* from = nullptr;
  int32_t literal = 0;
};
// The copies PassNumberArguments would make cell to cell, into `copies` (room for `count`);
// false when any operand would go through the general functions (with their reports).
bool PlainArgumentCopies(CallerIds caller, const int32_t* operands, int count, int32_t selfBase, PlainCopy* copies);
// The same of ReturnCallValue for a binding of `target` to the integer cell `source`.
bool PlainReturnCopy(CallerIds caller, int32_t target, int32_t source, PlainCopy& copy);
