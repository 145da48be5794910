// The map-setting list: entries the game keeps for the map's drawing, set and reset by the
// extended command (10001, sub-command 20) with texts of the form "name=>k,x,y/frames,ticks".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MapSettingEntry {
  std::string imageName;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t frameCount = 0;  // at least 1 once written; 0 in the filler of a grown list
  int32_t frameTicks = 0;  // the same
};

// Entry k (1 to kMaxMapSettingNumber) is at position k + 1; positions 0 and 1 are never written.
extern std::vector<MapSettingEntry> MapSettingList;
inline constexpr int32_t kMaxMapSettingNumber = 9998;

enum class MapSettingResult {
  kReset,           // "RESET": the list was emptied
  kStored,          // an entry was written (the tile map is to be rebuilt)
  kIgnored,         // entry number 0 or less: nothing changed
  kNoArrow,         // no "=>": nothing changed
  kNumberTooLarge,  // entry number above kMaxMapSettingNumber: nothing changed
};

// Applies one command text (already expanded) to MapSettingList.
MapSettingResult ApplyMapSettingText(const std::string& text);
