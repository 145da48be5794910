#include "map/character_seams.h"

// Filled by the player (party following).
void RecordPlayerStep(int) {}

// Filled by the map events.
bool RunEventOwnStep(Game_Character&, int) { return false; }

// Filled by the path finder.
bool RunPathCode(Game_Character&, int, const void*) { return false; }

// Filled by the screen commands.
int CharacterScrollLock() { return 0; }

// Filled by the player.
bool PartyFollowingOn() { return false; }
void CheckPlayerTriggersAt(int, int, int) {}
