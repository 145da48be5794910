// Calls from the move command into the screen's transitions, which are being built beside
// it. Each does nothing until its owner replaces it.
#pragma once

// Marks the next transition as repeated: when it ends, the screen is captured again and
// it runs once more (the screen's transitions own the flag).
void MoveLocationSeamSetTransitionRepeat();
