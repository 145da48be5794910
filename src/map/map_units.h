// The units the map and its characters count in, set by the start-up step "map".
#pragma once

extern int ChipSize;    // a map chip's width in pixels; a half tile is ChipSize / 2
extern int ViewWidth;   // the map view's size in map pixels
extern int ViewHeight;

// Sets the units from the tile size, the frame rate (FrameUnit, gamedata/frame_state.h) and
// the screen: a tile size below 2 is reported and 32 used; a frame rate below 1 counts as 60.
void SetMapUnits(int tileSize, int framesPerSecond, int screenWidth, int screenHeight,
                 int screenScale);

// The number of tile layers a map may use (the basic setting); a setting below 1, as
// games that predate it carry, counts as 3.
int MapLayerSetting();
