#include "interpreter/move_location_seams.h"

#include "display/screen.h"

// The screen record's start-pending flag is the repeat: when the running transition ends,
// its drawing captures the screen again and starts over.
void MoveLocationSeamSetTransitionRepeat() { Screen.TransitionStartPending = 1; }
