// Start-up steps for the game data (the start-up routine calls them in this order):
//   RegisterGameDataArchives();          // archives serve files missing from the folder
//   LoadGameDatFile(path of Game.dat);   // basic settings, DataTextIsUtf8, DataEncodingIndex
//   LoadCommonEventData(GameCommonEvents, path of CommonEvent.dat);
//   LoadTilesetData(<the map's tile-set list>, path of TileSetData.dat);
// BasicDataPath(name) builds the paths: the data folder, "BasicData/", then the name.
#pragma once

#include <string>

#include "gamedata/basic_settings.h"
#include "gamedata/records.h"

std::string BasicDataPath(const std::string& fileName);

// Reads "Game.dat" into GameBasicSettings. A missing file keeps the defaults and
// answers true; a damaged one is reported and answers false (defaults kept).
bool LoadGameDatFile(const std::string& fullPath);

// Registers the ".fenx" archive reader with the open routine (call it after the
// foundation's start-up, which clears the lookup) and points the game-data loaders at
// the open routine and DataFolderPath.
void RegisterGameDataArchives();

// Shows the tile-set reader's notices (ShowSystemMessageBox) through ShowSystemMessage: the
// player's start-up calls it; tools and fuzzers keep the silent default.
void UseSystemMessageBoxes();

// All three files in order, tile sets into the given list. False when any failed.
bool LoadStartupGameData(TilesetList& tilesets);
