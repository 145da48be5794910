// A call (210) performed where the hot loop meets it, with the run loop's steps that
// follow it: the call's handler makes the child, the caller's next pass counts itself and
// runs the child's frame (RunCalledChild, the run loop's own step), and when the child has
// ended and nothing stops the caller, the caller's pass goes on to its next command, all
// without returning to the run loop. Whatever the callee holds (conditions, loops, cells,
// string sets, calls of its own, waits, messages) runs as the child's frame always runs
// it; what is saved is the return to the run loop and the caller's new entry into the hot
// loop after each call.
#pragma once

#include "gamedata/records.h"
#include "interpreter/speedup.h"

struct Game_EventInterpreter;

// Performs the call at line `line` of `list`, the interpreter's list, the frame's count so
// far being `count` (CommandsThisFrame is brought in step first). kDispatch: the caller's
// next command may run in the hot loop now, from line + 1 of the same list, with the
// count in CommandsThisFrame. Any other answer is the hot loop's own, with the
// interpreter's line set for it.
HotRunEnd PerformCallInPlace(Game_EventInterpreter& in, const EventCommandList& list, int line, int count);
// The same from the point where a call performed in place handed its callee over
// (leaf_call.h): the child is made, the count in CommandsThisFrame is the frame's before
// the caller's next pass.
HotRunEnd RunHandedOverCall(Game_EventInterpreter& in, const EventCommandList& list, int line);
