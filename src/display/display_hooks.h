// The display's answers to the foundation's hooks.
#pragma once

// Registers the error box and its key wait, the reporter's game-state questions, the
// screen area of the debug window, the frame counters' outputs and the reset of the
// screen records. Start-up and test fixtures call it; calling it again changes nothing.
void RegisterDisplayHooks();
