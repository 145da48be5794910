// The game data's answers to the foundation's hooks.
#pragma once

// Registers the processing location and its marker for error reports, the play clock's
// rule for the background (by game-data version) and the reset of the value watch.
// Start-up and test fixtures call it; calling it again changes nothing.
void RegisterGameDataHooks();
