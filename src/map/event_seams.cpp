// Waiting for the map's event pages and movement (see event_seams.h).
#include "map/event_seams.h"

#include <cstdlib>

#include "foundation/game_state_reset.h"
#include "interpreter/parallel_common_event.h"
#include "map/game_map.h"

std::unordered_map<int, MapEventExtras> MapEventExtrasById;

namespace {

bool refreshRequested = false;

bool Inside(int index) { return index >= 0 && index < static_cast<int>(GameMap.events.size()); }

MapEventExtras* Extras(int index) {
  if (!Inside(index)) return nullptr;
  return &MapEventExtrasById[GameMap.events[static_cast<size_t>(index)].eventId];
}

const GameStateRegistrar kEventSeamsReset{"map event seams", [] {
  MapEventExtrasById.clear();
  refreshRequested = false;
}};

}  // namespace

int CurrentMapId() { return GameMap.mapNumber; }
int MapEventCount() { return static_cast<int>(GameMap.events.size()); }

int MapEventIndex(int eventId) {
  if (eventId < 0 || static_cast<size_t>(eventId) >= GameMap.eventIndex.size()) return -1;
  const int index = GameMap.eventIndex[static_cast<size_t>(eventId)];
  return Inside(index) ? index : -1;
}

int MapEventIdAt(int index) { return Inside(index) ? GameMap.events[static_cast<size_t>(index)].eventId : -1; }

std::string MapEventName(int index) {
  const MapEventExtras* e = Extras(index);
  return e ? e->name : std::string();
}

Game_Character* MapEventCharacter(int index) {
  return Inside(index) ? &GameMap.events[static_cast<size_t>(index)] : nullptr;
}

bool MapEventStartFlag(int index) {
  const MapEventExtras* e = Extras(index);
  return e && e->startFlag;
}

void SetMapEventStartFlag(int index, bool on) {
  if (MapEventExtras* e = Extras(index)) e->startFlag = on;
}

int MapEventTrigger(int index) {
  const MapEventExtras* e = Extras(index);
  return e ? e->trigger : -1;
}

int MapEventPageIndex(int index) {
  const MapEventExtras* e = Extras(index);
  return e ? e->pageIndex : -1;
}

const EventCommandList* MapEventCommands(int index) {
  const MapEventExtras* e = Extras(index);
  if (!e || e->pageIndex < 0 || e->pageIndex >= static_cast<int>(e->pages.size())) return nullptr;
  return &e->pages[static_cast<size_t>(e->pageIndex)];
}

int MapEventStoredPageCount(int index) {
  const MapEventExtras* e = Extras(index);
  return e ? static_cast<int>(e->pages.size()) : 0;
}

const EventCommandList* MapEventStoredPage(int index, int page) {
  const MapEventExtras* e = Extras(index);
  if (!e || page < 0 || page >= static_cast<int>(e->pages.size())) return nullptr;
  return &e->pages[static_cast<size_t>(page)];
}

void RefreshMapEventPage(int index, int force) {
  if (MapEventExtras* e = Extras(index)) e->pageRefreshes += 1;
}

int MapEventEraseFadeLeft(int index) {
  const MapEventExtras* e = Extras(index);
  return e ? e->eraseFadeLeft : -1;
}

void StartMapEventErase(int index, int frames) {
  MapEventExtras* e = Extras(index);
  if (!e) return;
  e->eraseOpacity = e->opacity;
  e->eraseFadeTotal = e->eraseFadeLeft = frames;
  if (frames == 0) e->opacity = 0;
}

bool MapEventTurnedToPlayer(int index) {
  const MapEventExtras* e = Extras(index);
  return e && e->turnedToPlayer;
}

void TurnMapEventTowardPlayer(int index) {
  MapEventExtras* e = Extras(index);
  Game_Character* c = MapEventCharacter(index);
  if (!e || !c || e->turnedToPlayer) return;
  e->savedDirection = c->direction;
  // Face the player along the longer axis of the distance between them.
  const int dx = GamePlayer.x - c->x;
  const int dy = GamePlayer.y - c->y;
  if (dx != 0 || dy != 0) {
    if (std::abs(dx) > std::abs(dy)) c->direction = dx < 0 ? 4 : 6;
    else c->direction = dy < 0 ? 8 : 2;
  }
  e->turnedToPlayer = true;
}

void TurnMapEventBack(int index) {
  MapEventExtras* e = Extras(index);
  Game_Character* c = MapEventCharacter(index);
  if (!e || !c || !e->turnedToPlayer) return;
  e->turnedToPlayer = false;
  if (!e->directionFixed && e->savedDirection != 0) c->direction = e->savedDirection;
}

bool CharacterRunsForcedRoute(const Game_Character& character) {
  for (size_t i = 0; i < GameMap.events.size(); ++i) {
    if (&GameMap.events[i] != &character) continue;
    const auto it = MapEventExtrasById.find(GameMap.events[i].eventId);
    return it != MapEventExtrasById.end() && it->second.forcedRoute;
  }
  return false;
}

bool AnyForcedRouteRunning() {
  for (const auto& [id, e] : MapEventExtrasById)
    if (e.forcedRoute && MapEventIndex(id) != -1) return true;
  return false;
}

void ForceMoveRoute(Game_Character& character, const MoveRoute& route) {
  for (size_t i = 0; i < GameMap.events.size(); ++i) {
    if (&GameMap.events[i] != &character) continue;
    MapEventExtras& e = MapEventExtrasById[GameMap.events[i].eventId];
    e.forcedRouteGiven = route;
  }
}

bool MapRefreshRequested() { return refreshRequested; }
void RequestMapRefresh() { refreshRequested = true; }

void RefreshAllMapEvents() {
  refreshRequested = false;
  GameMap.RefreshAllEvents();
  UpdateParallelCommonEvents();
}

bool MapScrollRunning() { return false; }
