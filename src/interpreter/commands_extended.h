// The extended command's reach above the game: the request to start the program again.
#pragma once

// Records that the program is to be started again once the game has ended: the app
// registers it at start-up and carries the restart out after the scene loop. Until one is
// registered (tests, tools) the restart only ends the game.
using ProgramRestartFn = void (*)();
void SetProgramRestartHook(ProgramRestartFn fn);
