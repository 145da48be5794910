// A map event: a character with the pages its map stores for it. The active page follows
// the pages' start conditions (event_page_conditions.h); its trigger decides how the event
// starts: by the decide key, by touch, on its own, or in a parallel interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gamedata/records.h"
#include "map/game_character.h"

constexpr int32_t kNoTrigger = 10;

// The character's `id` is the event's ID.
// The page option bit of tall collision (the page route's option byte 4).
constexpr uint8_t kOptionTallCollision = 0x20;

struct Game_Event : Game_Character {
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
  std::array<int32_t, 3> RuntimeCreationValues() const override;  // character_save.cpp
  void TakeRuntimeCreationValues() override;
  // True when the event does not block the player: no graphic or `through`, and its cell
  // passable.
  bool IsStandable() const;
  // Contact with the player for the event taken at (atX, atY) (game data 340 on).
  void CheckTouchPlayer(int atX, int atY);
  // Contact of older game data, and the auto-run start.
  void CheckTouchPlayerOld();
  // The event's own frame: erase fade, glide, own movement, contact, loop wrap. The event
  // runner's UpdateEvent adds the parallel run.
  void Update();

  // ---- Moving on its own (event_movement.cpp). Each step answers whether the event
  // moved; a blocked step, or any step of a page with contact ranges, first tries the
  // contact with the player on the cell ahead.
  bool TryMoveDirection(int direction, bool turn);
  void MoveTypeRandom();
  void MoveTypeApproach();
  void TryMoveRandom();
  void TryMoveForward();
  void TryMoveTowardPlayer();
  // One step of the event's own toward map event a (byEvent) or tile (a, b); before game
  // data 340 the plain character step. False when there is nothing to do: the event already
  // stands there, or no map event has ID a.
  bool TryMoveTowardTarget(bool byEvent, int a, int b);
  // The page's contact range: byte 1 sideways, byte 2 up and down (0 without them).
  int ContactRange(size_t byte) const;

 private:
  void TryMoveToward(int64_t tx, int64_t ty);
  void ApplyOptionBlock(const EventPage& p);
  // The page's graphic and settings on the character (event_page_apply.cpp).
  void ApplyPageSettings(const EventPage& p, bool hadPage);
  void ClearPageGraphic();
  // Tells the event runner that the page switched (its parallel interpreter ends, and the
  // new page's begins when it runs in parallel).
  void NoteSwitchedPage();
};

// Set while the map scene's reload after a loaded save or a reset refreshes the pages:
// the characters keep the graphic, animation, opacity, blend, movement settings (and,
// from data 356, the option block) that the save restored; facing, pattern and route
// still follow the page.
extern bool ReloadPageRefresh;
struct ReloadPageRefreshScope {
  ReloadPageRefreshScope() { ReloadPageRefresh = true; }
  ~ReloadPageRefreshScope() { ReloadPageRefresh = false; }
  ReloadPageRefreshScope(const ReloadPageRefreshScope&) = delete;
  ReloadPageRefreshScope& operator=(const ReloadPageRefreshScope&) = delete;
};

// The shortest offset d between two half-tile positions on an axis of `size` tiles when
// the axis loops (d unchanged when it does not).
int LoopOffset(int d, int size, bool loops);
