// The current map: its number, events, size, loop flags and display position.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "gamedata/records.h"
#include "map/game_character.h"

struct Game_Map {
  int mapNumber = -1;               // -1 while no map is loaded
  std::vector<int> eventIndex;      // event ID -> position in events; -1 removed
  // A deque: adding an event never moves the ones there are, so that a pointer from
  // FindEvent stays good until the map is cleared or replaced. Copies are deep.
  std::deque<Game_Event> events;
  int width = 0;                    // in tiles
  int height = 0;
  uint8_t loopHorizontal = 0;
  uint8_t loopVertical = 0;
  int32_t displayX = 0;             // in quarter pixels
  int32_t displayY = 0;

  // The event with this ID, or null when the map has none (or it was removed). Valid
  // while the map stays loaded: adding events does not move it.
  Game_Event* FindEvent(int eventId);
  // Sets the store's one-shot map number to this map, then refreshes every event's page.
  void RefreshAllEvents();
  // Empties the map: no map loaded. The game's tile sets (GameTilesets) are game data
  // and stay.
  void Clear();
};

extern Game_Map GameMap;
