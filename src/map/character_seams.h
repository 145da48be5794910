// What the characters need of the player, the map events and the path finder while
// those are being built. Each stub answers the neutral value; the owner replaces it.
#pragma once

struct Game_Character;

// The player records step d for the party that follows it (filled by the player).
void RecordPlayerStep(int direction);
// Route codes that step by the event's own page (filled by the map events): false when
// the character has no such behaviour, and the route runs a plain step instead.
bool RunEventOwnStep(Game_Character& character, int code);
// The path codes and target following (filled by the path finder): false, so that the
// route command ends as if blocked.
bool RunPathCode(Game_Character& character, int code, const void* command);
