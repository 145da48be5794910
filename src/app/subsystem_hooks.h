// Every subsystem's registration with the hooks of the floors below it.
#pragma once

// Registers, in floor order, the message table, the game data and the game tier
// (display, map, interpreter, text, input). Start-up
// calls it before its first step; test fixtures call it in their set-up. Calling it again
// changes nothing.
void RegisterSubsystemHooks();
