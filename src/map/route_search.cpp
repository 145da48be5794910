/*
 * Runs a grid route search over one shared state. The state holds a row-major copy of a passage
 * grid whose cell bits say which neighbours may be entered, cell records that are reset lazily by
 * stamp, and a binary heap of open cells. RouteSetGrid comes first, then RouteSetNeighbourMode and
 * RouteSetCostMap as needed, then RouteStart. RouteStep runs A* for a given number of expansions
 * and goes on where it stopped when called again. RouteCostStep spreads cost-map costs from the
 * start instead. Results are read through RouteExtractPath, RouteToText and RouteCostGrid.
 * RouteBuildPassability turns an obstacle grid into passage bits.
 */
#include "map/route_search.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "foundation/game_state_reset.h"

namespace {

constexpr int64_t kUnreached = std::numeric_limits<int64_t>::max();
// What a change of the neighbour mode leaves in every cell (not the largest int64).
constexpr int64_t kUnreachedAfterModeChange = 2147483647;
// In cost-map mode, one unit of cell cost weighs as much as 10000 straight steps.
constexpr int64_t kCostMapScale = 1000000;

// Each neighbour has a row offset, a column offset and the passage bit the current cell needs to
// step there. kEight goes round the eight directions with bits 1 to 128. kFour keeps the four
// straight ones with the same bits.
struct Neighbour {
  int32_t dr, dc;
  uint8_t bit;
};
constexpr Neighbour kEight[8] = {{0, -1, 1},  {1, -1, 2},  {1, 0, 4},   {1, 1, 8},
                                 {0, 1, 16},  {-1, 1, 32}, {-1, 0, 64}, {-1, -1, 128}};
constexpr Neighbour kFour[4] = {{0, -1, 1}, {1, 0, 4}, {0, 1, 16}, {-1, 0, 64}};

// A cell's search record; valid only while its stamp is the search's stamp, otherwise it
// reads as unreached.
struct CellRecord {
  // cost is the path cost from the start, and parent is the index of the previous cell, or -1.
  // stamp has 31 bits so that it shares a word with open.
  int64_t cost;
  int32_t parent;
  uint32_t stamp : 31;
  uint32_t open : 1;
};

struct HeapEntry {
  int32_t row, column;
  int64_t f;
};

struct RouteState {
  std::vector<uint8_t> grid;  // rows × columns, row-major
  int32_t rows = 0, columns = 0;
  bool wrapColumns = false, wrapRows = false;
  int32_t neighbourMode = 1;
  const Neighbour* neighbours = kEight;
  int32_t neighbourCount = 8;
  int32_t startIndex = -1, goalIndex = -1;
  int32_t startRow = 0, startColumn = 0, goalRow = 0, goalColumn = 0;
  std::vector<CellRecord> cells;
  uint32_t stamp = 1;
  int64_t unreachedCost = kUnreached;  // what a cell outside the current stamp holds
  std::vector<HeapEntry> openList;     // heap: children of i at 2i + 1 and 2i + 2
  bool found = false;
  // Counts pops since RouteStart, across every RouteStep call.
  int32_t expandedCount = 0;
  bool costMapMode = false;
  std::vector<int32_t> costMap;  // rows × columns, each at least 0 (see docs/departures.md)
  // Used only by the cost spread, where a cell whose summed cost exceeds it is not entered. It
  // stays 0 until RouteSetCostMap gets a positive value.
  int32_t maxCost = 0;
};

RouteState state;

void ResetRouteState() { state = RouteState{}; }
GameStateRegistrar routeReset{"route_search", ResetRouteState};

// For positive b, sums that would pass kUnreached stop at it. So a step from a saturated cost
// never beats an unreached cell.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  if (b > 0 && a > kUnreached - b) return kUnreached;
  return a + b;
}

// Mode 1 gives eight neighbours, and any other value gives four.
void SelectNeighbours() {
  if (state.neighbourMode == 1) {
    state.neighbours = kEight;
    state.neighbourCount = 8;
  } else {
    state.neighbours = kFour;
    state.neighbourCount = 4;
  }
}

// Every cell unreached (cost `unreached`, no parent, not open).
void RearmCells(int64_t unreached) {
  // The stamp must fit 31 bits. At 2^31, every stored stamp is zeroed and counting restarts at 1.
  // Stamp 0 is never current, so no old record reads as live.
  state.unreachedCost = unreached;
  if (++state.stamp >= (1u << 31)) {
    for (CellRecord& c : state.cells) c.stamp = 0;
    state.stamp = 1;
  }
}

// Refreshes a stale record before returning it for writing. CostOf and ParentOf read stale records
// as unreached without writing them.
CellRecord& Cell(int32_t index) {
  CellRecord& c = state.cells[static_cast<size_t>(index)];
  if (c.stamp != state.stamp) {
    c.cost = state.unreachedCost;
    c.parent = -1;
    c.stamp = state.stamp;
    c.open = 0;
  }
  return c;
}

int64_t CostOf(int32_t index) {
  const CellRecord& c = state.cells[static_cast<size_t>(index)];
  return c.stamp == state.stamp ? c.cost : state.unreachedCost;
}

int32_t ParentOf(int32_t index) {
  const CellRecord& c = state.cells[static_cast<size_t>(index)];
  return c.stamp == state.stamp ? c.parent : -1;
}

// Moves `entry` up from `hole` while its parent's f is strictly greater.
void SiftUp(size_t hole, const HeapEntry entry) {
  std::vector<HeapEntry>& h = state.openList;
  while (hole > 0) {
    const size_t parent = (hole - 1) / 2;
    // On a tie the move stops, so an entry pushed later stays under an earlier one of equal f.
    if (h[parent].f <= entry.f) break;
    h[hole] = h[parent];
    hole = parent;
  }
  h[hole] = entry;
}

void Push(int32_t row, int32_t column, int64_t f) {
  state.openList.push_back(HeapEntry{row, column, f});
  SiftUp(state.openList.size() - 1, state.openList.back());
}

// Takes the top: the last entry is set aside, the hole at the top sinks to the bottom
// (into the right child unless the left one's f is smaller, or into a lone last child),
// and the set-aside entry goes into the hole and up again.
HeapEntry Pop() {
  std::vector<HeapEntry>& h = state.openList;
  const HeapEntry top = h.front();
  const HeapEntry last = h.back();
  h.pop_back();
  const size_t n = h.size();
  if (n == 0) return top;
  size_t hole = 0;
  for (;;) {
    const size_t right = 2 * hole + 2;
    if (right >= n) break;
    // Ties go to the right child.
    const size_t child = h[right].f > h[right - 1].f ? right - 1 : right;
    h[hole] = h[child];
    hole = child;
  }
  // With an even n, the last slot is a left child with no sibling.
  if (2 * hole + 1 == n - 1) {
    h[hole] = h[n - 1];
    hole = n - 1;
  }
  SiftUp(hole, last);
  return top;
}

bool Inside(int64_t row, int64_t column) {
  return row >= 0 && row < state.rows && column >= 0 && column < state.columns;
}

// Wraps a neighbour one step outside on a wrapping axis; false when it stays outside.
bool WrapNeighbour(int32_t& row, int32_t& column) {
  // Only -1 and the size are folded, since neighbours are one step away. On an axis that does not
  // wrap, they stay outside.
  if (state.wrapRows) {
    if (row == -1) row = state.rows - 1;
    else if (row == state.rows) row = 0;
  }
  if (state.wrapColumns) {
    if (column == -1) column = state.columns - 1;
    else if (column == state.columns) column = 0;
  }
  return Inside(row, column);
}

int64_t Square(int64_t d) {
  constexpr int64_t kLargestRoot = 3037000499;  // floor(sqrt(2^63 - 1))
  // Distances above the root saturate to kUnreached instead of overflowing.
  return d > kLargestRoot ? kUnreached : d * d;
}

// One search loop: A* (costSpread false) or the cost-limited spread over the cost map.
bool Expand(int32_t n, bool useOccupancy, const OccupancyGrid* occupancy, bool costSpread) {
  if (state.found) return true;
  while (n > 0 && !state.openList.empty()) {
    --n;
    const HeapEntry e = Pop();
    ++state.expandedCount;
    const int32_t index = e.row * state.columns + e.column;
    CellRecord& cell = Cell(index);
    cell.open = 0;
    if (index == state.goalIndex) {
      state.found = true;
      break;
    }
    const int64_t base = cell.cost;
    const uint8_t passage = state.grid[static_cast<size_t>(index)];
    for (int32_t k = 0; k < state.neighbourCount; ++k) {
      const Neighbour& nb = state.neighbours[k];
      if ((passage & nb.bit) == 0) continue;
      int32_t nr = e.row + nb.dr, nc = e.column + nb.dc;
      const bool diagonal = nb.dr != 0 && nb.dc != 0;
      if (useOccupancy) {
        // Any occupancy value of 1 or more blocks a cell. A diagonal step also needs both side
        // cells free of characters.
        if (occupancy->At(nr, nc) >= 1) continue;
        if (diagonal && (occupancy->At(e.row + nb.dr, e.column) >= 1 ||
                         occupancy->At(e.row, e.column + nb.dc) >= 1))
          continue;
      }
      // The occupancy test above runs on the coordinates before this wrap.
      if (!WrapNeighbour(nr, nc)) continue;
      const int32_t ni = nr * state.columns + nc;
      int64_t next;
      // The spread adds only cost-map values. A* adds 100 for a straight step and 101 for a
      // diagonal one, plus the weighted cell cost in cost-map mode.
      if (costSpread) {
        next = SaturatingAdd(base, state.costMap[static_cast<size_t>(ni)]);
      } else {
        next = SaturatingAdd(base, diagonal ? 101 : 100);
        if (state.costMapMode)
          next = SaturatingAdd(next, kCostMapScale * state.costMap[static_cast<size_t>(ni)]);
      }
      CellRecord& target = Cell(ni);
      // An equal cost keeps the parent found first.
      if (next >= target.cost) continue;
      if (costSpread && next > state.maxCost) continue;
      target.cost = next;
      target.parent = index;
      int64_t h = 0;
      // With no heuristic, the spread and cost-map searches open cells in order of cost alone.
      if (!costSpread && !state.costMapMode)
        h = RouteHeuristic(nr, nc, state.goalRow, state.goalColumn);
      Push(nr, nc, SaturatingAdd(next, h));
      target.open = 1;
    }
  }
  return state.found;
}

}  // namespace

void RouteResetState() { ResetRouteState(); }

// Throws invalid_argument for an empty grid, rows of differing length, or more than INT32_MAX
// cells, so every index fits int32. Example: with 3 columns, cell (1, 2) has index 5.
void RouteSetGrid(const std::vector<std::vector<uint8_t>>& rows, bool wrapColumns,
                  bool wrapRows) {
  if (rows.empty() || rows.front().empty())
    throw std::invalid_argument("Map data cannot be empty.");
  const size_t columns = rows.front().size();
  for (const auto& row : rows)
    if (row.size() != columns)
      throw std::invalid_argument("All rows in map data must have the same number of columns.");
  if (rows.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) / columns)
    throw std::invalid_argument("Map data is too large.");
  state.rows = static_cast<int32_t>(rows.size());
  state.columns = static_cast<int32_t>(columns);
  state.wrapColumns = wrapColumns;
  state.wrapRows = wrapRows;
  const size_t total = rows.size() * columns;
  state.grid.resize(total);
  for (size_t r = 0; r < rows.size(); ++r)
    std::copy(rows[r].begin(), rows[r].end(), state.grid.begin() + static_cast<ptrdiff_t>(r * columns));
  // A grid of the same cell count keeps its records and rearms them instead of reallocating.
  if (state.cells.size() != total) {
    state.cells.assign(total, CellRecord{kUnreached, -1, 0, 0});
    state.stamp = 1;
    state.unreachedCost = kUnreached;
  } else {
    RearmCells(kUnreached);
  }
  state.openList.clear();
  state.costMap.clear();
  state.costMapMode = false;
  state.found = false;
  state.startIndex = state.goalIndex = -1;
  SelectNeighbours();
}

// Only the total count must match the grid. Values are read row after row into row-major order,
// negatives become 0, and a maxCost of 0 or less keeps the previous one.
void RouteSetCostMap(const std::vector<std::vector<int32_t>>& rows, int32_t maxCost) {
  size_t total = 0;
  for (const auto& row : rows) total += row.size();
  if (total != state.grid.size())
    throw std::invalid_argument("The cost map must hold one value per grid cell.");
  state.costMapMode = true;
  if (maxCost > 0) state.maxCost = maxCost;
  state.costMap.clear();
  state.costMap.reserve(total);
  for (const auto& row : rows)
    for (int32_t v : row) state.costMap.push_back(std::max(v, 0));
}

// Changing mode drops the open list and the result. Cells read as 2147483647 until the next rearm,
// and RouteStart rearms to kUnreached.
void RouteSetNeighbourMode(int32_t mode) {
  if (mode == state.neighbourMode) return;
  state.neighbourMode = mode;
  SelectNeighbours();
  state.openList.clear();
  RearmCells(kUnreachedAfterModeChange);
  state.found = false;
}

// When the start is outside, the goal is outside without allowGoalOutside, or no grid is set, the
// start stays -1 and the heap empty, so RouteStep returns false. An allowed outside goal lets the
// search run until its budget or the open cells run out.
void RouteStart(bool allowGoalOutside, int32_t startRow, int32_t startColumn,
                int32_t goalRow, int32_t goalColumn) {
  state.startRow = startRow;
  state.startColumn = startColumn;
  state.goalRow = goalRow;
  state.goalColumn = goalColumn;
  state.expandedCount = 0;
  state.openList.clear();
  state.found = false;
  RearmCells(kUnreached);
  const bool goalInside = Inside(goalRow, goalColumn);
  if (state.grid.empty() || !Inside(startRow, startColumn) || !(goalInside || allowGoalOutside)) {
    state.startIndex = state.goalIndex = -1;
    return;
  }
  // A goal outside is never reached (its index must not alias a cell inside).
  state.goalIndex = goalInside ? goalRow * state.columns + goalColumn : -1;
  state.startIndex = startRow * state.columns + startColumn;
  CellRecord& start = Cell(state.startIndex);
  start.cost = 0;
  Push(startRow, startColumn, RouteHeuristic(startRow, startColumn, goalRow, goalColumn));
  start.open = 1;
}

bool RouteHasStart() { return state.startIndex >= 0; }

bool RouteStep(int32_t n, bool useOccupancy, const OccupancyGrid& occupancy) {
  return Expand(n, useOccupancy, &occupancy, false);
}

void RouteCostStep(int32_t n) {
  if (state.startIndex < 0) return;
  // The start cost is set to 0 again, though RouteStart already did so.
  Cell(state.startIndex).cost = 0;
  if (!state.costMapMode) return;  // nothing to spread over
  Expand(n, false, nullptr, true);
}

bool RouteIsExhausted() { return !state.found && state.openList.empty(); }

std::vector<RouteCell> RouteExtractPath() {
  std::vector<RouteCell> path;
  // The walk stops after grid-size + 1 cells, which bounds it even if parents loop.
  if (!state.found || state.goalIndex < 0) return path;
  const size_t limit = state.grid.size();
  for (int32_t index = state.goalIndex; index != -1 && path.size() <= limit;
       index = ParentOf(index))
    path.emplace_back(index / state.columns, index % state.columns);
  std::reverse(path.begin(), path.end());
  return path;
}

// Keeps the low 32 bits of each cost. Example: kUnreached reads -1, while
// kUnreachedAfterModeChange reads 2147483647.
std::vector<int32_t> RouteCostGrid() {
  std::vector<int32_t> out(state.grid.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int32_t>(static_cast<uint32_t>(
        static_cast<uint64_t>(CostOf(static_cast<int32_t>(i))) & 0xFFFFFFFFu));
  return out;
}

int32_t RouteRows() { return state.rows; }
int32_t RouteColumns() { return state.columns; }

// steps is set to the path length minus 1 even for an unknown mode or a cut text. A nonzero
// maxSteps stops after that many steps with no END. Mode 1 writes each cell after the start as
// row,column/ and ends with END.
std::string RouteToText(int32_t mode, int32_t maxSteps, int32_t& steps) {
  steps = 0;
  std::string text;
  if (!state.found) return text;
  const std::vector<RouteCell> path = RouteExtractPath();
  if (path.empty()) return text;
  steps = static_cast<int32_t>(path.size()) - 1;
  if (mode != 0 && mode != 1) return text;
  // The index is (dr + 1) × 3 + (dc + 1). Example: one step +1 row, then one step +1 column, gives
  // indexes 7 and 5, so the text is 62/END.
  static constexpr char kDigits[9] = {'7', '4', '1', '8', '5', '2', '9', '6', '3'};
  for (int32_t i = 0; i < steps; ++i) {
    if (maxSteps != 0 && i >= maxSteps) return text;
    const RouteCell& next = path[static_cast<size_t>(i) + 1];
    if (mode == 0) {
      const RouteCell& cell = path[static_cast<size_t>(i)];
      const int32_t dr =
          std::clamp(RouteWrapDelta(cell.first, next.first, state.rows, state.wrapRows), -1, 1);
      const int32_t dc = std::clamp(
          RouteWrapDelta(cell.second, next.second, state.columns, state.wrapColumns), -1, 1);
      text += kDigits[(dr + 1) * 3 + (dc + 1)];
    } else {
      text += std::to_string(next.first);
      text += ',';
      text += std::to_string(next.second);
      text += '/';
    }
  }
  text += mode == 0 ? "/END" : "END";
  return text;
}

int32_t RouteExpandedCount() { return state.expandedCount; }

int64_t RouteHeuristic(int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
  int64_t dr = row1 > row2 ? int64_t{row1} - row2 : int64_t{row2} - row1;
  // On a wrapping axis the shorter way around counts. Mode 0 returns dr + dc, and any other mode
  // the sum of squares: 3 rows and 4 columns give 7 or 25.
  if (state.wrapRows && state.rows - dr <= dr) dr = state.rows - dr;
  int64_t dc = column1 > column2 ? int64_t{column1} - column2 : int64_t{column2} - column1;
  if (state.wrapColumns && state.columns - dc <= dc) dc = state.columns - dc;
  if (state.neighbourMode != 0) return SaturatingAdd(Square(dr), Square(dc));
  return dr + dc;
}

int32_t RouteWrapDelta(int32_t a, int32_t b, int32_t size, bool wrap) {
  int64_t d = int64_t{b} - a;
  if (wrap) {
    // Example: size 10, a = 9, b = 0 gives d = -9, which wraps to +1.
    if (d > size / 2) d -= size;
    else if (d < -(size / 2)) d += size;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Treats 0 in the input as free and anything else as blocked. Blocked cells get no bits, and rows
// may differ in length. Straight bits use the same values as kEight. Returns false only for empty
// input.
bool RouteBuildPassability(int32_t diagonalMode, const std::vector<std::vector<int32_t>>& in,
                           std::vector<std::vector<uint8_t>>& out) {
  if (in.empty() || in.front().empty()) return false;
  const int64_t rows = static_cast<int64_t>(in.size());
  auto isFree = [&](int64_t r, int64_t c) {
    return r >= 0 && r < rows && c >= 0 && c < static_cast<int64_t>(in[r].size()) &&
           in[r][c] == 0;
  };
  out.assign(in.size(), {});
  for (int64_t r = 0; r < rows; ++r) {
    out[r].assign(in[r].size(), 0);
    for (int64_t c = 0; c < static_cast<int64_t>(in[r].size()); ++c) {
      if (in[r][c] != 0) continue;
      uint8_t bits = 0;
      if (isFree(r, c - 1)) bits |= 1;
      if (isFree(r + 1, c)) bits |= 4;
      if (isFree(r, c + 1)) bits |= 16;
      if (isFree(r - 1, c)) bits |= 64;
      static constexpr Neighbour kDiagonals[4] = {{1, -1, 2}, {1, 1, 8}, {-1, 1, 32}, {-1, -1, 128}};
      for (const Neighbour& d : kDiagonals) {
        if (!isFree(r + d.dr, c + d.dc)) continue;
        const int sides = int{isFree(r + d.dr, c)} + int{isFree(r, c + d.dc)};
        // Diagonal mode 1 needs both side cells free, mode 2 needs one, mode 3 allows any diagonal
        // step, and other values allow none.
        const bool allowed = diagonalMode == 1   ? sides == 2
                             : diagonalMode == 2 ? sides >= 1
                                                 : diagonalMode == 3;
        if (allowed) bits |= d.bit;
      }
      out[r][c] = bits;
    }
  }
  return true;
}
