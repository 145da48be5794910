/*
 * Builds and runs one map event. The constructor places it from its stored data, and the first
 * page's route option byte 4 can shift it half a tile up or left. RefreshPage selects the page
 * whose conditions hold and takes its graphic, trigger and command list. Update runs the erase
 * fade, the event's own movement, the contact tests and the loop wrap each frame. Each page switch
 * is queued in GameMap.eventChanges for the event runner. The contact tests are CheckTouchPlayer
 * from game data 340 on and CheckTouchPlayerOld before it, and both try each loop case that
 * LoopCaseApplies allows.
 */
#include "map/game_event.h"

#include <algorithm>

#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "map/event_page_conditions.h"
#include "map/character_settings.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"

namespace {

constexpr uint8_t kOptionHalfTileUp = 0x40;
constexpr uint8_t kOptionHalfTileLeft = 0x80;

// Copies the page's list and appends one command whose args are only kEndOfListCode. A page with n
// commands therefore gives n + 1 entries, which is why the start tests ask for commands->size() >
// 1.
EventCommandList WithEndCommand(const EventCommandList& list) {
  EventCommandList out = list;
  out.emplace_back().args = {kEndOfListCode};
  return out;
}

// The loop cases of the contact tests: 0 as is, 1 across the left/right edge, 2 across
// the top/bottom, 3 both; a case is tried only when its axes loop.
bool LoopCaseApplies(int c) {
  switch (c) {
    case 0: return true;
    case 1: return GameMap.loopHorizontal;
    case 2: return GameMap.loopVertical;
    default: return GameMap.loopHorizontal && GameMap.loopVertical;
  }
}

}  // namespace

// Half-tile positions span 2 * size on a looping axis, so one span is taken off or added when that
// brings d nearer zero. For example, size 10 gives span 20: d 15 becomes -5, and d -15 becomes 5.
// The arithmetic is done in 64 bits so that the span cannot overflow.
int LoopOffset(int d, int size, bool loops) {
  if (!loops) return d;
  const int64_t span = int64_t{size} * 2;
  int64_t v = d;
  if (std::llabs(v - span) < std::llabs(v)) v -= span;
  if (std::llabs(v + span) < std::llabs(v)) v += span;
  return static_cast<int>(v);
}

Game_Event::Game_Event(int32_t map, const MapEventData& stored) : mapId(map), data(stored) {
  id = stored.id;
  through = true;
  MoveTo(stored.x, stored.y, 0);
  // With no pages the option bits are 0, so the event stays where MoveTo put it.
  const uint8_t bits = stored.pages.empty() ? 0 : stored.pages[0].route.options[4];
  if (bits & kOptionHalfTileUp) {
    // Positions are in half tiles, so y becomes 2 * stored.y - 1, one half tile above 2 *
    // stored.y. For example, stored y 3 gives 5, and realY is then set to match the new cell.
    y = 2 * stored.y - 1;
    realY = static_cast<int32_t>(int64_t{ChipSize} * y * 2);
  }
  if (bits & kOptionHalfTileLeft) {
    x = 2 * stored.x - 1;
    realX = static_cast<int32_t>(int64_t{ChipSize} * x * 2);
  }
  RefreshPage(0);
  // RefreshPage has just raised the count, so resetting it keeps the first choice out of it.
  pageRefreshCount = 0;  // counts the refreshes after the event was built
}

void Game_Event::NoteSwitchedPage() {
  // The flag tells the runner whether the new page runs in parallel (trigger 2).
  GameMap.eventChanges.push_back(MapEventChange{MapEventChange::kPageSwitched, id, trigger == 2});
}

// An erased event selects no page (-1). Only when force is 0 does a newly selected page become
// pageIndex, with its trigger and commands; any other force applies only the new page's graphic
// and settings through appliedPageIndex.
void Game_Event::RefreshPage(int force) {
  ++pageRefreshCount;
  int32_t next = erased ? -1 : SelectEventPage(data, id);
  // From game data 323 on, a running erase fade keeps the current page.
  if (GameDataVersion >= 323 && eraseFadeLeft >= 0) next = pageIndex;
  // Nothing changes when the chosen page is both the selected one and the applied one.
  if (next == pageIndex && next == appliedPageIndex) return;
  const bool hadPage = pageIndex >= 0;
  bool switched = false;
  if (force == 0 && next != pageIndex) {
    switched = true;
    if (next >= 0) page = data.pages[static_cast<size_t>(next)];
    pageIndex = next;
    startFlag = false;
    FlagLayersChanged();
    if (next < 0) {
      appliedPageIndex = -1;
      ClearPageGraphic();
      trigger = kNoTrigger;
      NoteSwitchedPage();
      return;
    }
  }
  // A real switch re-applies the settings even when an earlier forced refresh already applied this
  // same index.
  if (next != appliedPageIndex || switched) {
    appliedPageIndex = next;
    if (next < 0) ClearPageGraphic();
    else ApplyPageSettings(data.pages[static_cast<size_t>(next)], hadPage);
  }
  if (!switched) return;
  trigger = page.trigger;
  // An interpreter may still run the old list, so a non-empty one is kept in retiredCommands. An
  // empty list has no commands to keep.
  if (commands && !commands->empty()) retiredCommands.push_back(commands);
  commands = std::make_shared<const EventCommandList>(WithEndCommand(page.commands));
  NoteSwitchedPage();
  if (GameDataVersion >= 340) CheckTouchPlayer(x, y);
  else if (trigger == 4) CheckTouchPlayerOld();
  // An auto-run page (trigger 1) starts at once when it has commands and no erase fade is set.
  if (trigger == 1 && commands->size() > 1 && eraseFadeTotal == -1) startFlag = true;
}

int Game_Event::ContactRange(size_t byte) const {
  // The answer is 0 when no page is selected, when the page has fewer than 3 extra setting bytes,
  // or when the byte lies beyond them.
  if (pageIndex < 0 || page.extraSettings.size() < 3 || byte >= page.extraSettings.size()) return 0;
  return page.extraSettings[byte];
}

bool Game_Event::IsStandable() const {
  const bool noGraphic = graphicNumber == -1 && graphicName.empty();
  // The character setting byte plus one is the passability type that is tested on the event's own
  // cell.
  const int unit = CharacterSettingByte(kSettingWholeTileSteps);
  return (noGraphic || through) && GameMap.IsPassable(x, y, 0, unit + 1, false);
}

void Game_Event::CheckTouchPlayer(int atX, int atY) {
  // No contact is tested while an event runs.
  if (EventRunning()) return;
  const int h = GamePlayer.tallCollision ? 1 : 0;
  const int r1 = ContactRange(1), r2 = ContactRange(2);
  for (int c = 0; c <= 3; ++c) {
    if (!LoopCaseApplies(c)) continue;
    // The tests end as soon as the map's index no longer holds this event's ID.
    if (GameMap.eventIndexById.find(id) == GameMap.eventIndexById.end()) return;
    int px = GamePlayer.x, py = GamePlayer.y;
    if (c != 0 && !WrapCoordinate(c, px, py)) continue;
    // A tall player reaches one row higher, so py - h is compared with the bottom row. For
    // example, with r2 0 and atY 8, a tall player at py 9 still matches.
    const bool inRows = py >= atY - r2 && py - h <= atY + r2;
    // Columns are widened by one half tile on each side of r1, so r1 0 at atX 10 accepts px 9 to
    // 11. This newer test needs a touch-by-event page (trigger 4) that is not standable, not
    // jumping, has commands and has no erase fade.
    if (trigger == 4 && inRows && px >= atX - r1 - 1 && px <= atX + r1 + 1 && jumpCount <= 0 && !IsStandable() &&
        commands->size() > 1 && eraseFadeTotal == -1)
      startFlag = true;
  }
}

void Game_Event::CheckTouchPlayerOld() {
  if (GameDataVersion < 340 && trigger == 4 && !EventRunning()) {
    const int h = GamePlayer.tallCollision ? 1 : 0;
    const int r1 = ContactRange(1), r2 = ContactRange(2);
    for (int c = 0; c <= 3; ++c) {
      if (!LoopCaseApplies(c)) continue;
      int px = GamePlayer.x, py = GamePlayer.y;
      if (c != 0 && !WrapCoordinate(c, px, py)) continue;
      // In this older test the player's top row is lowered by h unless the event itself is tall.
      // Here a match needs IsStandable to be true.
      if (py >= y - r2 - h && py - (tallCollision ? 0 : h) <= y + r2 && px >= x - r1 - 1 && px <= x + r1 + 1 &&
          jumpCount <= 0 && IsStandable() && commands->size() > 1 && eraseFadeTotal == -1)
        startFlag = true;
    }
  }
  // The auto-run start is checked on every call, whatever the game data version.
  if (trigger == 1 && commands->size() > 1 && eraseFadeTotal == -1) startFlag = true;
}

void Game_Event::Update() {
  if (eraseFadeTotal != -1 && !erased) {
    // When the fade has run out, the event is erased on this frame and RefreshPage then selects no
    // page. After that, erased stops the fade block from running again.
    if (eraseFadeLeft <= 0) {
      ClearPageGraphic();
      erased = true;
      RefreshPage(0);
    }
    eraseFadeLeft -= FrameUnit;
    const int64_t left = std::max(eraseFadeLeft, 0);
    // The opacity scales eraseOpacity by the frames left. For example, 255 with 30 of 60 left
    // gives 127. Using max(1, ...) keeps a zero total from dividing by zero.
    opacity = static_cast<int16_t>(std::clamp<int64_t>(int64_t{eraseOpacity} * left / std::max(1, eraseFadeTotal), 0, 255));
  }
  Game_Character::Update();
  if ((!EventRunning() || MoveDuringEvents()) &&
      int64_t{stopCount} > int64_t{moveFrequency} * moveFrequency * 20) {
    switch (moveType) {
      case 1: RunEventMoveRoute(); break;
      case 2: MoveTypeRandom(); break;
      case 3: MoveTypeApproach(); break;
      default: break;
    }
  }
  // Only a diagonal pixel move tests the cell ahead here. Going left from x 10, that cell is 9, or
  // 10 when a half step is pending.
  if (pixelMoveX != 0 && pixelMoveY != 0) {
    const int cx = pixelMoveX > 0 ? x + 1 : x - 1 + (pendingStepX >= 1 ? 1 : 0);
    const int cy = pixelMoveY > 0 ? y + 1 : y - 1 + (pendingStepY >= 1 ? 1 : 0);
    CheckTouchPlayer(cx, cy);
  }
  // Across a looping edge the event comes back into the map: sideways at once, up and down
  // once it has arrived.
  const int w = GameMap.GetWidth(), hgt = GameMap.GetHeight();
  const int64_t cell = int64_t{ChipSize} * 2;
  if (GameMap.loopHorizontal && w > 0) {
    // A wrap shifts x by 2 * w half tiles and shifts realX by the same distance. For example, w 20
    // moves x -1 to 39.
    while ((x < 0 && realX >= x * cell) || (x >= 2 * w && realX <= x * cell)) {
      const int dir = x < 0 ? 1 : -1;
      x += dir * 2 * w;
      realX = static_cast<int32_t>(realX + dir * int64_t{w} * ChipSize * 4);
    }
  }
  if (GameMap.loopVertical && hgt > 0) {
    while ((y < 0 && realY <= y * cell) || (y >= 2 * hgt && realY >= y * cell)) {
      const int dir = y < 0 ? 1 : -1;
      y += dir * 2 * hgt;
      realY = static_cast<int32_t>(realY + dir * int64_t{hgt} * ChipSize * 4);
    }
  }
  if (GameDataVersion >= 340) CheckTouchPlayer(x, y);
  // The older test guards its own version itself, and it also gives the auto-run start.
  CheckTouchPlayerOld();
  // This frame's pixel move has been taken into account.
  pixelMoving = pixelCrossedCell = pixelMoveX = pixelMoveY = pixelMovedX = pixelMovedY = 0;
  // The event runner goes on with the lists no interpreter runs any more and the page's
  // parallel interpreter (EventRunner::UpdateEvent).
}
