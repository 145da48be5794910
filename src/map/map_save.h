// The map's section of a saved game: Game_Map::WriteState and Game_Map::ReadState.
#pragma once

// While set, saves do not store the tile layers; loading reads them again from the map
// file. Clear unless an option sets it.
extern bool MapTilesNotSaved;
