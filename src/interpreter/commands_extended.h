// The extended command's reach above the game: starting the program again.
#pragma once

// Ends the program in order and starts its own executable again with the arguments it was
// started with; it does not come back. The app registers it at start-up; until then (tests,
// tools) the restart does nothing beyond what the command itself does.
using ProgramRestartFn = void (*)();
void SetProgramRestartHook(ProgramRestartFn fn);
