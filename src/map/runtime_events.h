// Map events made, renamed and deleted while the map runs (summoned monsters, dropped
// items), and their re-creation when a saved game is loaded: they are not in the map file.
#pragma once

#include <cstdint>
#include <string>

struct Game_Character;

// A map holds at most this many events; a creation beyond it is refused.
constexpr int kMaxMapEventsAtRunTime = 10000;

struct RuntimeEventSpec {
  int32_t x = 0, y = 0;
  bool half = false;        // x and y are half tiles
  int32_t id = -1;          // below 0: the smallest free ID
  int32_t trigger = 0;      // 0 keep, 2 touch (3), 3 touch (4), any other: decide (0)
  int32_t extendA = -1;     // page option bytes 1 and 2; both below 0 keep them
  int32_t extendB = -1;
  int32_t copy = -999;      // the ID of an event to copy; none below 0 or when not on the map
  int32_t shade = -1;       // page option byte 0 when 0 to 255
  bool oneByOne = false;    // tall collision (page flag 0x20)
  std::string file;         // a graphic file, "<TILE>" and a chip number, or empty
};

// Makes (or, for an ID the map holds, re-makes) a run-time event on the map: the new ID in
// decimal, or an error text ("<<Error>> ...").
std::string CreateMapEventAtRunTime(const RuntimeEventSpec& spec);
// Deletes a run-time event without pages beyond its first, commands or an automatic
// trigger: "1 <<OK>>", "<<NotFound>>" or a "<<CanNotDelete>> ..." text.
std::string DeleteMapEventAtRunTime(int32_t id);
// Gives the first event with the ID a new name: "1 <<OK>>" or "<<NotFound>>".
std::string RenameMapEvent(int32_t id, const std::string& name);
// The creation parameters that re-make a saved run-time event (the map's save reader).
RuntimeEventSpec SavedRuntimeEventSpec(const Game_Character& saved);
