// The values a common-event call carries: its number arguments, written into the callee's
// self variables, and its return value, copied back into the caller's variable once the
// callee has ended. Between plain integer cells (variables and common self variables, while
// no value is watched) they go straight from cell to cell; everything else goes through the
// interpreter's general variable functions, with their reports.
#pragma once

#include <cstdint>

struct Game_EventInterpreter;

// Self variables `selfBase` + i of the callee = the caller's operands[i], i below `count`.
void PassNumberArguments(Game_EventInterpreter& caller, const int32_t* operands, int count, int32_t selfBase);
// The caller's return binding carried out and cleared (nothing when none is bound).
void ReturnCallValue(Game_EventInterpreter& caller);
