#include "map/game_map.h"
#include "foundation/game_state_reset.h"

#include "gamedata/variables.h"

Game_Map GameMap;

Game_Event* Game_Map::FindEvent(int eventId) {
  if (eventId < 0 || static_cast<size_t>(eventId) >= eventIndex.size()) return nullptr;
  const int position = eventIndex[eventId];
  if (position < 0 || static_cast<size_t>(position) >= events.size()) return nullptr;
  return &events[position];
}

void Game_Map::RefreshAllEvents() {
  if (mapNumber >= 0) LiveVariables.mapOverride = mapNumber;
  for (auto& e : events) e.RefreshPage(1);
}

void Game_Map::Clear() { *this = Game_Map{}; }

namespace {
const GameStateRegistrar kMapReset{"map", [] {
  GameMap.Clear();
}};
}  // namespace
