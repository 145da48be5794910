// A map event: a character with the pages its map stores for it. The active page follows
// the pages' start conditions (event_page_conditions.h); its trigger decides how the event
// starts: by the decide key, by touch, on its own, or in a parallel interpreter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gamedata/records.h"
#include "map/game_character.h"

constexpr int32_t kNoTrigger = 10;

struct Game_Event : Game_Character {
  int32_t eventId = 0;       // the data ID
  int32_t mapId = -1;        // the map the event belongs to
  int32_t pageIndex = -1;    // the selected page; -1 none
  int32_t appliedPageIndex = -1;
  EventPage page;            // copy of the selected page
  int32_t trigger = kNoTrigger;  // 0 decide, 1 auto-run, 2 parallel, 3/4 touch, 10 no page
  bool startFlag = false;
  MapEventData data;         // the event as the map file stores it (name, ID, pages)
  // The page's list plus an end command. Shared and never changed in place: an interpreter
  // running a list the page has since replaced keeps running it, and retiredCommands holds
  // such lists until no interpreter runs them.
  std::shared_ptr<const EventCommandList> commands = std::make_shared<const EventCommandList>();
  std::vector<std::shared_ptr<const EventCommandList>> retiredCommands;
  int32_t eraseFadeLeft = -1;   // -1: no temporary erase with fade
  int32_t eraseFadeTotal = -1;
  int32_t eraseOpacity = 255;
  int pageRefreshCount = 0;  // how often the active page was chosen again

  Game_Event() = default;
  Game_Event(int32_t map, const MapEventData& stored);

  void RefreshPage(int force) override;
  // The event's frame: the erase fade and the parallel run.
  void Update();

 private:
  // The page's graphic and settings on the character (event_page_apply.cpp).
  void ApplyPageSettings(const EventPage& p, bool hadPage);
  void ClearPageGraphic();
  // Ends the event's parallel interpreter: at once when idle, after its command when it
  // is the one running now.
  void EndParallelInterpreter();
  // Drops replaced lists that no interpreter runs any more.
  void ReleaseRetiredCommands();
};
