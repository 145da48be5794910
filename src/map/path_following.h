// The frame's occupancy grid: the tiles where characters stand, built at most once per
// frame by the first search that asks for it, and emptied by the map-scene frame. The
// path walking of characters (Game_Character::UpdateTargetMove, FindPathToTarget) and the
// path codes of the string command plan around it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "map/occupancy_grid.h"

// Builds the frame's grid when it is not built yet: the player, then every map event by
// its index, each not walking through others (onlyWithGraphic: map events without a
// graphic left out).
void AddToOccupancyGrid(bool onlyWithGraphic);
// Empties the frame's grid; the next request builds it again.
void ClearOccupancyGrid();

// The frame's grid as one search sees it: built when needed, with the searching
// character's own tiles freed for as long as this lives (the cells are put back after, so
// no copy of the grid is made). self: -2 the player, 0 and up a map event's ID, other
// values nobody.
class RebuildOccupancyGrid {
 public:
  explicit RebuildOccupancyGrid(int self);
  ~RebuildOccupancyGrid();
  RebuildOccupancyGrid(const RebuildOccupancyGrid&) = delete;
  RebuildOccupancyGrid& operator=(const RebuildOccupancyGrid&) = delete;

  const OccupancyGrid& grid() const;
  // Frees every cell of the 2 × 2 block from (x, y) that holds value.
  void FreeBlock(int64_t x, int64_t y, int32_t value);
  // Sets one cell, remembered like the freed ones.
  void Set(int64_t x, int64_t y, int32_t value);

 private:
  struct Saved {
    int64_t x, y;
    int32_t value;
  };
  std::vector<Saved> saved_;
};
