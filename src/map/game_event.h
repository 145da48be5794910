// A map event: a character with the pages its map stores for it.
#pragma once

#include <cstdint>

#include "gamedata/records.h"
#include "map/game_character.h"

struct Game_Event : Game_Character {
  int32_t eventId = 0;       // the data ID
  int32_t mapId = -1;        // the map the event belongs to
  MapEventData data;         // the event as the map file stores it (name, ID, pages)

  Game_Event() = default;
  Game_Event(int32_t map, const MapEventData& stored)
      : eventId(stored.id), mapId(map), data(stored) {
    x = stored.x * 2;
    y = stored.y * 2;
  }
  int pageRefreshCount = 0;  // how often the active page was chosen again

  void RefreshPage(int force) override;
  // The event's frame: page, movement, parallel interpreter. Waits for the character
  // subsystem; does nothing until then.
  void Update() {}
};
