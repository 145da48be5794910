// A map file's contents once read, and the map-file reader and writer.
#pragma once

#include <string>
#include <vector>

#include "gamedata/records.h"

struct MapFileData {
  MapHeader header;
  IntTableList layers;  // [layer][x][y]; an empty cell holds kEmptyCell
  MapEventDataList events;
  int32_t layerCount = 3;

  // Grows the layers to layerCount × width × height (new cells empty) and empties
  // cells 0..height-1 of columns 0..width-1 of every layer below layerCount.
  // Nothing beyond is removed. Answers true.
  bool ResizeLayers();
  bool operator==(const MapFileData&) const = default;
};

// Reads the map file that the game data names (a name inside the data folder; the
// path rules apply). With report set, a missing, refused or damaged file is
// reported. False on failure; data is then left as it was.
bool LoadMapFile(MapFileData& data, const std::string& fileName, int report);
bool ReadMapFileData(const std::vector<uint8_t>& bytes, MapFileData& data);
// Writes every layer at the header's size (missing cells written empty).
std::vector<uint8_t> WriteMapFileData(const MapFileData& data, bool textIsUtf8,
                                      int commandFormatRevision = 1);
