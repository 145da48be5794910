// The units the map and its characters count in, set by the start-up step "map".
// ChipSize, ViewWidth and ViewHeight are kept with the map view (gamedata/map_view.h).
#pragma once

#include "gamedata/map_view.h"

// Sets the units from the tile size, the frame rate (FrameUnit, gamedata/frame_state.h) and
// the screen: a tile size below 2 is reported and 32 used; a frame rate below 1 counts as 60.
void SetMapUnits(int tileSize, int framesPerSecond, int screenWidth, int screenHeight,
                 int screenScale);

// The number of tile layers a map may use (the basic setting); a setting below 1, as
// games that predate it carry, counts as 3.
int MapLayerSetting();
