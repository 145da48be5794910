// What the event interpreter needs of the current map's events: start flags, triggers,
// pages and their lists, the temporary-erase fade, turning toward the player, forced
// move routes, the page refresh and the scroll. Events are addressed by their position
// in GameMap's event list (MapEventIndex); every function answers "none" (false, -1,
// null, nothing done) for a position outside the list. The answers come from the map's
// Game_Event records.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gamedata/records.h"

struct Game_Character;

// What the turn toward the player keeps, per map event ID: the facing to return to.
struct MapEventExtras {
  bool turnedToPlayer = false;
  int16_t savedDirection = 0;
};
extern std::unordered_map<int, MapEventExtras> MapEventExtrasById;

int CurrentMapId();                 // -1 while no map is loaded
int MapEventCount();
int MapEventIndex(int eventId);     // -1 when the map has no such event
int MapEventIdAt(int index);
std::string MapEventName(int index);
Game_Character* MapEventCharacter(int index);

bool MapEventStartFlag(int index);
void SetMapEventStartFlag(int index, bool on);
int MapEventTrigger(int index);     // of the active page; -1 none
int MapEventPageIndex(int index);
// The active page's list (ends with -1), or null.
const EventCommandList* MapEventCommands(int index);
int MapEventStoredPageCount(int index);
const EventCommandList* MapEventStoredPage(int index, int page);
// Chooses the event's active page again (force: re-choose even when unchanged).
void RefreshMapEventPage(int index, int force);

int MapEventEraseFadeLeft(int index);
// Starts the temporary-erase fade over `frames` (0: gone at once).
void StartMapEventErase(int index, int frames);

bool MapEventTurnedToPlayer(int index);
// Saves the facing, turns toward the player and sets the turned flag.
void TurnMapEventTowardPlayer(int index);
// Clears the turned flag and, unless the direction is fixed or none was saved, faces
// the saved direction again.
void TurnMapEventBack(int index);

bool CharacterRunsForcedRoute(const Game_Character& character);
bool AnyForcedRouteRunning();
void ForceMoveRoute(Game_Character& character, const MoveRoute& route);

bool MapRefreshRequested();
void RequestMapRefresh();
bool MapScrollRunning();
