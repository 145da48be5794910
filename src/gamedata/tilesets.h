// "TileSetData.dat": every tile set of the game.
#pragma once

#include <string>
#include <vector>

#include "gamedata/records.h"

constexpr int32_t kCurrentTilesetFileVersion = 4;

// Fills the list from the file (a full path). Failures are shown in a system message
// box and the list keeps what it held; answers false then.
// Every tile set of the game, by tile-set number: loaded at start-up, kept across maps.
extern TilesetList GameTilesets;

bool LoadTilesetData(TilesetList& list, const std::string& fullPath);
bool ReadTilesetData(const std::vector<uint8_t>& bytes, TilesetList& list);
// Writes the file in the current version (4).
std::vector<uint8_t> WriteTilesetData(const TilesetList& list, bool textIsUtf8);
