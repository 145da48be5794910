// What the run loop (Game_EventInterpreter::Run, run_loop.cpp) does that the hot loop does
// too when it performs a call in place.
#pragma once

struct Game_EventInterpreter;

// The caller's pass over its called child: the child's frame, then, once the child's list
// has ended, the processing place back on the call, the return value carried out and the
// child ended. True when the caller goes on in this frame (the child is gone); false when
// its frame stops here (the child still runs or waits, the caller was retired, a save was
// loaded or the scene ended).
bool RunCalledChild(Game_EventInterpreter& in);
