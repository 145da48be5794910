// The child a common-event call runs its callee in.
#pragma once

struct Game_EventInterpreter;

// The caller's child made for common event `common`, linked to the caller and at its first
// line: what the call command does once the arguments are in the callee's self variables
// (the return binding is the caller's, set apart).
Game_EventInterpreter& StartCommonCallChild(Game_EventInterpreter& caller, int common);
