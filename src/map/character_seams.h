// What the characters need of the player, the map events and the path finder: the
// player's and the events' parts answer through them; the path finder's stub answers the
// neutral value until it lands.
#pragma once

struct Game_Character;

// The player records step d for the party that follows it (filled by the player).
void RecordPlayerStep(int direction);
// Route codes that step by the event's own page (filled by the map events): false when
// the character has no such behaviour, and the route runs a plain step instead.
bool RunEventOwnStep(Game_Character& character, int code);
// The path codes and target following (filled by the path finder): false when no path
// is planned; the path codes then take one plain step toward their goal.
bool RunPathCode(Game_Character& character, int code, const void* command);
// The scroll command's lock bits: 1 horizontal, 2 vertical (filled by the screen
// commands); 0 until then.
int CharacterScrollLock();
// Party members follow the player and take its speed (filled by the player).
bool PartyFollowingOn();
// The player touches the events on a cell it could not step onto (filled by the player).
void CheckPlayerTriggersAt(int x, int y, int direction);
