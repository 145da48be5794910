// A call of a common event whose list is nothing but arithmetic forms and its end code,
// performed where the hot loop meets it.
//
// Through the run loop such a call costs a return to the loop, a pass of the caller, a
// whole Run of a child and a new entry into the hot loop, for a callee that only computes
// a few cells. In place it is what those steps amount to when nothing stops them: the
// arguments copied cell to cell, the callee's forms performed on its cells, the return
// value copied back, the frame's count raised by what the passes and the forms count, and
// the processing place and the map refresh request left as the run loop leaves them. The
// hot loop makes sure nothing would stop them: the caller's own checks hold before the call
// (RunLoopStepsOn), no ended wait is left for the child's Run to take, and the frame's
// command budget has room for the whole call. No child is made: the caller's spare child
// stays as it is, which nothing can tell apart.
#pragma once

#include <cstdint>
#include <vector>

#include "interpreter/call_values.h"
#include "interpreter/hot_line.h"

struct Game_EventInterpreter;
struct EventCommand;

// One of the callee's arithmetic forms with its cells found, decoded as the hot loop
// decodes it (its literals lie in the record: the records never move once decoded).
struct LeafForm {
  uint32_t form = 0;  // the code - 210000
  HotCells cells;
};

// A decoded call. Its cells hold while the variable store neither grows nor moves (the hot
// loop decodes its lines again after anything that may do so) and the callee's list stays
// as it is (lists change only through general commands, after which the same holds).
struct LeafCall {
  std::vector<PlainCopy> arguments;
  std::vector<LeafForm> forms;
  bool returns = false;
  PlainCopy returned;
};

// Decodes the call (210) `call` of the interpreter: false when it is not one of these (a
// map event, a relative or variable code, text arguments, values that need the general
// functions, a callee at the depth cap or with any command but arithmetic forms before its
// end code).
bool DecodeLeafCall(const Game_EventInterpreter& in, const EventCommand& call, LeafCall& out);
// Performs a decoded call of `in` whose frame count so far is `count` (the caller's own
// checks must hold): answers the count once the caller steps on to its next line, or -1,
// with nothing done, when an ended wait waits to be taken or the frame's budget is short.
int PerformLeafCall(Game_EventInterpreter& in, const LeafCall& call, int count);
