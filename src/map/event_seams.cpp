// The current map's events as the event interpreter sees them (see event_seams.h).
#include "map/event_seams.h"

#include <cstdlib>

#include "foundation/game_state_reset.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"

// Keyed by event ID rather than list position. Entries are created on first use by Extras and
// cleared by the game-state reset below.
std::unordered_map<int, MapEventExtras> MapEventExtrasById;

namespace {

bool Inside(int index) { return index >= 0 && index < static_cast<int>(GameMap.events.size()); }

Game_Event* EventAt(int index) { return Inside(index) ? &GameMap.events[static_cast<size_t>(index)] : nullptr; }

MapEventExtras* Extras(int index) {
  Game_Event* e = EventAt(index);
  // operator[] creates a default, not-turned entry for an event seen for the first time.
  return e ? &MapEventExtrasById[e->id] : nullptr;
}

// Runs on game-state reset, dropping every turned flag and saved facing.
const GameStateRegistrar kEventSeamsReset{"map event seams", [] { MapEventExtrasById.clear(); }};

}  // namespace

int CurrentMapId() { return GameMap.mapId; }
int MapEventCount() { return static_cast<int>(GameMap.events.size()); }

int MapEventIndex(int eventId) {
  const auto found = GameMap.eventIndexById.find(eventId);
  if (found == GameMap.eventIndexById.end()) return -1;
  // An ID whose stored position lies outside the current list also answers -1.
  return Inside(found->second) ? found->second : -1;
}

int MapEventIdAt(int index) {
  const Game_Event* e = EventAt(index);
  return e ? e->id : -1;
}

std::string MapEventName(int index) {
  const Game_Event* e = EventAt(index);
  return e ? e->data.name : std::string();
}

Game_Character* MapEventCharacter(int index) { return EventAt(index); }

bool MapEventStartFlag(int index) {
  const Game_Event* e = EventAt(index);
  return e && e->startFlag;
}

void SetMapEventStartFlag(int index, bool on) {
  if (Game_Event* e = EventAt(index)) e->startFlag = on;
}

int MapEventTrigger(int index) {
  const Game_Event* e = EventAt(index);
  return e ? e->trigger : -1;
}

int MapEventPageIndex(int index) {
  const Game_Event* e = EventAt(index);
  return e ? e->pageIndex : -1;
}

const EventCommandList* MapEventCommands(int index) {
  const Game_Event* e = EventAt(index);
  // No active page (pageIndex below 0) or no command list gives null.
  if (!e || e->pageIndex < 0 || !e->commands) return nullptr;
  return e->commands.get();
}

int MapEventStoredPageCount(int index) {
  const Game_Event* e = EventAt(index);
  return e ? static_cast<int>(e->data.pages.size()) : 0;
}

const EventCommandList* MapEventStoredPage(int index, int page) {
  const Game_Event* e = EventAt(index);
  if (!e || page < 0 || page >= static_cast<int>(e->data.pages.size())) return nullptr;
  return &e->data.pages[static_cast<size_t>(page)].commands;
}

void RefreshMapEventPage(int index, int force) {
  if (Game_Event* e = EventAt(index)) e->RefreshPage(force);
}

int MapEventEraseFadeLeft(int index) {
  const Game_Event* e = EventAt(index);
  return e ? e->eraseFadeLeft : -1;
}

void StartMapEventErase(int index, int frames) {
  Game_Event* e = EventAt(index);
  if (!e) return;
  // The starting opacity is kept in eraseOpacity.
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
  // A second call while turned does nothing, so the saved facing stays the one from before the
  // first turn.
  if (!e || !c || e->turnedToPlayer) return;
  e->savedDirection = c->direction;
  // Face the player along the longer axis of the distance between them.
  const int dx = GamePlayer.x - c->x;
  const int dy = GamePlayer.y - c->y;
  if (!c->directionFix && (dx != 0 || dy != 0)) {
    // Ties go vertical: dx 2, dy 2 faces 2, while dx 3, dy -1 faces 6. With a fixed direction, or
    // with the player on the same cell, only the facing is saved and the flag set.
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
  // The flag clears even when the facing is fixed or no direction was saved.
  if (!c->directionFix && e->savedDirection != 0) c->direction = e->savedDirection;
}

bool CharacterRunsForcedRoute(const Game_Character& character) { return character.forcedRoute; }

bool AnyForcedRouteRunning() {
  if (GamePlayer.forcedRoute) return true;
  for (const Game_Character& member : GamePlayer.party)
    if (member.forcedRoute) return true;
  for (const Game_Event& e : GameMap.events)
    if (e.forcedRoute) return true;
  return false;
}

void ForceMoveRoute(Game_Character& character, const MoveRoute& route) { character.ForceMoveRoute(route); }

bool MapRefreshRequested() { return GameMap.refreshRequested; }
void RequestMapRefresh() { GameMap.refreshRequested = true; }


// Scrolling counts as running while either axis has scroll left above zero.
bool MapScrollRunning() { return GameMap.scrollRestX > 0 || GameMap.scrollRestY > 0; }
