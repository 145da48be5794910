// The characters' sprites on the map: which character a sprite code names, the characters
// the draw rows order each frame, and one character's cell drawn with its feet on its
// screen position. A character's chip image is cut into the cells its pattern mode gives
// (columns by facing and pattern, four rows) and kept in the image cache.
#pragma once

#include "map/draw_rows.h"

struct Game_Character;

// 0 and above a map event's index, kPlayerSpriteCode the player, -11 - m party member m;
// null for a code that names no character.
Game_Character* CharacterForSpriteCode(int code);
// The characters with a graphic, with their feet rows, for this frame's draw rows.
DrawRowInput CollectSpriteCharacters();
// Draws the character's current cell (base graphic) at its opacity; false when it has no
// graphic or its image cannot be loaded.
bool DrawCharacterCell(const Game_Character& character);
