#include "map/character_seams.h"

// Filled by the player (party following).
void RecordPlayerStep(int) {}

// Filled by the map events.
bool RunEventOwnStep(Game_Character&, int) { return false; }

// Filled by the path finder.
bool RunPathCode(Game_Character&, int, const void*) { return false; }
