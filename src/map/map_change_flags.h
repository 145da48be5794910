// Requests the map commands leave for the map scene's next frame.
#pragma once

// The chip attributes, tile images and passage grid are to be rebuilt.
extern bool TilesetChanged;
// Every character graphic is to be loaded again.
extern bool ReloadSprites;
