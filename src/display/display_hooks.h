// The display's answers to the hooks of the floors below it.
#pragma once

// Registers the error box and its key wait, the modal screens' key poll (the mouse as the
// display shows the screen), the reporter's game-state questions, the
// screen area of the debug window, the frame counters' outputs, the system variables and strings at work on the screen-and-sound record, and
// ending the scene when the game data fails beyond repair. Start-up (before the variable
// store is made) and test fixtures call it; calling it again changes nothing.
void RegisterDisplayHooks();
