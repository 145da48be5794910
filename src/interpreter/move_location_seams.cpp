/*
 * Gives the transition-repeat call an empty body, so calling it changes nothing.
 */
#include "interpreter/move_location_seams.h"

void MoveLocationSeamSetTransitionRepeat() {}
