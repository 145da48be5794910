/*
 * Plans and walks characters toward a target tile over the map's passage grid through the route
 * search, and keeps a per-frame grid of the tiles characters stand on so that searches can go
 * around them. The grid is built once by AddToOccupancyGrid and stays until ClearOccupancyGrid.
 * Each search wraps it in a RebuildOccupancyGrid, which frees the searcher's own tiles and puts
 * them back when it ends. FindPathToTarget runs one bounded search and returns the tiles after the
 * start. UpdateTargetMove calls it when a target is set, when its countdown runs out and for its
 * short look-ahead, and names the tile to head for on each call.
 */
#include "map/path_following.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>

#include "foundation/game_state_reset.h"
#include "map/character_settings.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/route_search.h"

namespace {

// Once built is set, later searches in the same frame reuse the grid even if characters have moved
// since. It is cleared only by ClearOccupancyGrid or the state reset.
struct FrameOccupancy {
  OccupancyGrid grid;
  bool built = false;
};
FrameOccupancy frameOccupancy;

const GameStateRegistrar kOccupancyReset{"occupancy grid", [] { frameOccupancy = FrameOccupancy{}; }};

// The tiles a character covers: column x / 2 (and the next one when x is odd); for an odd
// y the row below, or with tall collision both rows.
void MarkCharacter(OccupancyGrid& grid, const Game_Character& c, int32_t n) {
  // Example: x = 5, y = 3 covers columns 2 and 3 and row 2, or rows 1 and 2 with tall collision.
  const int64_t x = c.x, y = c.y;
  const int64_t columns[2] = {x / 2, x / 2 + 1};
  const int columnCount = (x & 1) != 0 ? 2 : 1;
  int64_t rows[2] = {y / 2, 0};
  int rowCount = 1;
  if ((y & 1) != 0) {
    if (c.tallCollision) {
      rows[1] = y / 2 + 1;
      rowCount = 2;
    } else {
      rows[0] = (y + 1) / 2;
    }
  }
  for (int i = 0; i < columnCount; ++i)
    for (int j = 0; j < rowCount; ++j) grid.Mark(columns[i], rows[j], n);
}

// True when the character is at most one half tile from tile (cx, cy) on each axis. For example, x
// = 7 is within column 3 (half tile 6) and column 4 (half tile 8).
bool Within(const Game_Character& c, int cx, int cy) {
  return std::llabs(2 * int64_t{cx} - c.x) <= 1 && std::llabs(2 * int64_t{cy} - c.y) <= 1;
}

// True only when the character stands exactly on the tile, with both half-tile coordinates even.
bool StandsOn(const Game_Character& c, int cx, int cy) {
  return 2 * int64_t{cx} == c.x && 2 * int64_t{cy} == c.y;
}

}  // namespace

// The player is marked -2, and each event is marked by its index in GameMap.events. The index also
// counts skipped events, so the marks match those indices. Characters that walk through others are
// left out.
void AddToOccupancyGrid(bool onlyWithGraphic) {
  if (frameOccupancy.built) return;
  frameOccupancy.built = true;
  OccupancyGrid& grid = frameOccupancy.grid;
  // The grid is sized in tiles and indexed (column, row), as MarkCharacter marks it.
  grid.Reset(GameMap.GetWidth(), GameMap.GetHeight());
  if (!GamePlayer.through) MarkCharacter(grid, GamePlayer, -2);
  int32_t index = 0;
  for (const Game_Event& e : GameMap.events) {
    const int32_t n = index++;
    if (e.through || (onlyWithGraphic && e.graphicName.empty())) continue;
    MarkCharacter(grid, e, n);
  }
}

void ClearOccupancyGrid() {
  frameOccupancy.grid.Clear();
  frameOccupancy.built = false;
}

// A grid first built here leaves out graphic-less events only when the player searches. An event
// ID missing from eventIndexById, or any self other than -2 or 0 and up, frees nothing.
RebuildOccupancyGrid::RebuildOccupancyGrid(int self) {
  AddToOccupancyGrid(self == -2);
  const Game_Character* c = nullptr;
  int32_t n = 0;
  if (self == -2) {
    c = &GamePlayer;
    n = -2;
  } else if (self >= 0) {
    const auto found = GameMap.eventIndexById.find(self);
    if (found != GameMap.eventIndexById.end() && found->second >= 0 &&
        static_cast<size_t>(found->second) < GameMap.events.size()) {
      c = &GameMap.events[static_cast<size_t>(found->second)];
      n = found->second;
    }
  }
  // The 2 × 2 block from the character's tile covers every column and row MarkCharacter can use.
  // Only cells holding 10 + the mark are cleared.
  if (c != nullptr) FreeBlock(c->x / 2, c->y / 2, 10 + n);
}

// Restoring in reverse order leaves a cell that was changed twice at the value it had before the
// first change.
RebuildOccupancyGrid::~RebuildOccupancyGrid() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
    frameOccupancy.grid.Set(it->x, it->y, it->value);
}

const OccupancyGrid& RebuildOccupancyGrid::grid() const { return frameOccupancy.grid; }

void RebuildOccupancyGrid::FreeBlock(int64_t x, int64_t y, int32_t value) {
  for (int64_t dx = 0; dx < 2; ++dx)
    for (int64_t dy = 0; dy < 2; ++dy)
      if (frameOccupancy.grid.At(x + dx, y + dy) == value) Set(x + dx, y + dy, 0);
}

// Cells that already hold the value are not recorded, so the destructor rewrites only cells this
// object changed.
void RebuildOccupancyGrid::Set(int64_t x, int64_t y, int32_t value) {
  const int32_t old = frameOccupancy.grid.At(x, y);
  if (old == value) return;
  saved_.push_back(Saved{x, y, old});
  frameOccupancy.grid.Set(x, y, value);
}

bool Game_Character::FindPathToTarget(int gx, int gy, bool useOccupancy,
                                      std::deque<std::pair<int, int>>& out, bool shortSearch) {
  out.clear();
  // Route rows are map columns, because passageGrid is indexed [column][row]. So (sx, sy) and (gx,
  // gy) go in as (row, column), and the path comes back as (x, y) tiles.
  int64_t sx = x / 2, sy = y / 2;
  static const OccupancyGrid kNoOccupancy;
  std::optional<RebuildOccupancyGrid> occupancy;
  if (useOccupancy) {
    occupancy.emplace(id);
    const int32_t v = occupancy->grid().At(gx, gy);
    // The goal block is freed of whatever stands there, so a character on the target does not make
    // it unreachable.
    if (v != 0) occupancy->FreeBlock(gx, gy, v);
    const OccupancyGrid& g = occupancy->grid();
    // A character between tiles, whose own mark is not at (x / 2, y / 2), starts from a
    // neighbouring tile it overlaps. It takes the tile to the right if that is free, else the one
    // below, else the diagonal one.
    if (((x & 1) != 0 || (y & 1) != 0) && g.At(x / 2, y / 2) != int64_t{id} + 10) {
      if ((x & 1) != 0 && g.At(x / 2 + 1, y / 2) == 0) {
        sx = x / 2 + 1;
      } else if ((y & 1) != 0 && g.At(x / 2, y / 2 + 1) == 0) {
        sy = y / 2 + 1;
      } else {
        sx = x / 2 + 1;
        sy = y / 2 + 1;
      }
    }
  }
  try {
    RouteSetNeighbourMode(CharacterSettingByte(kSettingMoveDirections) == 4 ? 0 : 1);
    // The wrap flags are crossed for the same reason: route columns are map rows, so loopVertical
    // wraps them.
    RouteSetGrid(GameMap.passageGrid, GameMap.loopVertical, GameMap.loopHorizontal);
  } catch (const std::invalid_argument&) {
    return false;  // no passage grid (a map without tiles)
  }
  RouteStart(false, static_cast<int32_t>(std::clamp<int64_t>(sx, INT32_MIN, INT32_MAX)),
             static_cast<int32_t>(std::clamp<int64_t>(sy, INT32_MIN, INT32_MAX)), gx, gy);
  const int64_t ddx = int64_t{gx} - x / 2, ddy = int64_t{gy} - y / 2;
  // Squares of tile distances fit in 64 bits; the limit is capped at the largest int32.
  const double spread = 2.0 * (static_cast<double>(ddy) * ddy + static_cast<double>(ddx) * ddx);
  // Example: a goal 10 tiles to the right gives spread 200 and a limit of 700 expansions. A short
  // search gets 400, and flag 16 adds 15000.
  int64_t limit = spread >= 4e18 ? int64_t{4000000000000000000} : static_cast<int64_t>(spread);
  limit += 500;
  if (shortSearch) limit -= 300;
  if ((targetFlags & 16) != 0) limit += 15000;
  limit = std::min<int64_t>(limit, std::numeric_limits<int32_t>::max());
  if (!RouteStep(static_cast<int32_t>(limit), true, occupancy ? occupancy->grid() : kNoOccupancy))
    return false;
  // The first cell is the start tile and is not copied into out.
  const std::vector<RouteCell> path = RouteExtractPath();
  for (size_t i = 1; i < path.size(); ++i) out.emplace_back(path[i].first, path[i].second);
  return true;
}

// Returns false when the target is dropped (reached, unreachable, or the character cannot move),
// and true otherwise, with nextX, nextY set to the tile to head for. setNew 1 sets a new target.
// Any other nonzero setNew returns at once after the arrival check. Flag 16 plans around
// characters and replans on a countdown. Flag 1 steers by a short local search toward a cell a few
// steps ahead.
bool Game_Character::UpdateTargetMove(int setNew, int gx, int gy, int flags, int& nextX,
                                      int& nextY) {
  auto clearTarget = [&] {
    targetX = targetY = -1;
    return false;
  };
  // The next tile defaults to the target, so an empty plan heads straight for it.
  nextX = targetX;
  nextY = targetY;
  if (HasTarget() && StandsOn(*this, targetX, targetY)) {
    plannedPath.clear();
    localPath.clear();
    return clearTarget();
  }
  if (setNew == 1) {
    targetX = nextX = gx;
    targetY = nextY = gy;
    targetFlags = flags;
    plannedPath.clear();
    localPath.clear();
    if (StandsOn(*this, gx, gy)) return clearTarget();
    if (Within(*this, gx, gy)) return true;
    // The search without characters is tried only when flag 16 asked for them. If it succeeds, the
    // countdown of 0 makes the replan below run in this same call.
    if (!FindPathToTarget(gx, gy, (flags & 16) != 0, plannedPath, false)) {
      if ((flags & 16) == 0 || !FindPathToTarget(gx, gy, false, plannedPath, false))
        return clearTarget();
      replanCountdown = 0;
    }
  } else if (setNew != 0) {
    return true;
  }
  if (!CanMove(x, y, 0) || !HasTarget() ||
      (!plannedPath.empty() && StandsOn(*this, plannedPath.back().first, plannedPath.back().second)))
    return clearTarget();
  if ((targetFlags & 16) != 0) {
    --replanCountdown;
    if (replanCountdown <= 0) {
      if (Within(*this, targetX, targetY)) {
        nextX = targetX;
        nextY = targetY;
        return true;
      }
      // This test reads the flags of this call, not targetFlags. A plan found around characters
      // holds for 300 calls. A plan found only through them steps to its first tile and is tried
      // again after 120.
      if (FindPathToTarget(targetX, targetY, (flags & 16) != 0, plannedPath, false)) {
        replanCountdown = 300;
      } else if (FindPathToTarget(targetX, targetY, false, plannedPath, false)) {
        if (!plannedPath.empty()) {
          nextX = plannedPath.front().first;
          nextY = plannedPath.front().second;
        }
        replanCountdown = 120;
        return true;
      } else {
        return clearTarget();
      }
    }
  }
  if (plannedPath.empty()) return true;
  auto dropReached = [&] {
    if (plannedPath.size() > 1 &&
        StandsOn(*this, plannedPath.front().first, plannedPath.front().second))
      plannedPath.pop_front();
  };
  if ((targetFlags & 1) == 0) {
    dropReached();
    nextX = plannedPath.front().first;
    nextY = plannedPath.front().second;
    return true;
  }
  // Example: if the character is within cells 0 and 2 of the first ten, reached is 3 and those
  // three cells are dropped.
  if (plannedPath.size() >= 2) {
    const size_t look = std::min<size_t>(10, plannedPath.size());
    size_t reached = 0;  // cells to drop
    for (size_t i = 0; i < look; ++i)
      if (Within(*this, plannedPath[i].first, plannedPath[i].second)) reached = i + 1;
    reached = std::min(reached, plannedPath.size() - 1);  // the last cell always stays
    plannedPath.erase(plannedPath.begin(), plannedPath.begin() + static_cast<ptrdiff_t>(reached));
  }
  // The local search aims at the sixth planned cell, or at the last one when fewer remain.
  const auto& via = plannedPath[std::min<size_t>(5, plannedPath.size() - 1)];
  if (!FindPathToTarget(via.first, via.second, true, localPath, true)) {
    // After a failed local search, the countdown drops to at most 10, so a full replan comes soon.
    replanCountdown = std::min(replanCountdown, 10);
    dropReached();
    nextX = plannedPath.front().first;
    nextY = plannedPath.front().second;
    return true;
  }
  // An empty localPath means the via cell is the start tile, so the plan itself is followed. When
  // the second cell is already within reach, the first is skipped.
  std::deque<std::pair<int, int>>& q = localPath.empty() ? plannedPath : localPath;
  if (q.size() >= 2 && Within(*this, q[1].first, q[1].second)) q.pop_front();
  nextX = q.front().first;
  nextY = q.front().second;
  localPath.clear();
  dropReached();
  return true;
}
