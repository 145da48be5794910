/*
 * Tests the route search module, which keeps its grid, neighbour mode, cost map, open list and
 * per-cell costs as shared state across calls. A caller sets a grid of passage bits, starts a
 * search, advances it in portions with RouteStep (an A* search toward a goal) or RouteCostStep
 * (spreading costs from the start within a maximum), and then reads the path, its text encoding or
 * the cost grid. Edge-case tests pin down validation messages, wrapping, saturation and refused
 * starts. A randomized differential test runs the module and the Reference struct side by side on
 * the same grids and portions and requires equal expansion counts, paths, texts and cost grids.
 */
#include "map/route_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

using Grid = std::vector<std::vector<uint8_t>>;
using Costs = std::vector<std::vector<int32_t>>;

class RouteSearchTest : public ::testing::Test {
 protected:
  // The module's state outlives a test, so it is reset on both sides to keep one test's grid or
  // mode from steering the next.
  void SetUp() override { RouteResetState(); }
  void TearDown() override { RouteResetState(); }
  // An empty occupancy grid, passed wherever occupancy must block nothing.
  const OccupancyGrid none_{};
};

// Fills every cell with the same passage bits; 255 opens all eight directions.
Grid Open(int rows, int columns, uint8_t bits = 255) {
  return Grid(static_cast<size_t>(rows), std::vector<uint8_t>(static_cast<size_t>(columns), bits));
}

// Steps starts at -1, so a test can tell whether RouteToText wrote it.
std::string Text(int mode, int maxSteps, int* stepsOut = nullptr) {
  int32_t steps = -1;
  std::string t = RouteToText(mode, maxSteps, steps);
  if (stepsOut) *stepsOut = steps;
  return t;
}

// ---------------------------------------------------------------------------------------
// Edge cases

TEST_F(RouteSearchTest, OneCellGridIsFoundAtTheFirstExpansion) {
  // Start and goal are the same cell, so the goal is popped at the first expansion and the path
  // has zero steps.
  RouteSetGrid(Open(1, 1), false, false);
  RouteStart(false, 0, 0, 0, 0);
  EXPECT_TRUE(RouteStep(10, false, none_));
  EXPECT_EQ(RouteExpandedCount(), 1);
  int steps = -1;
  EXPECT_EQ(Text(0, 0, &steps), "/END");
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(Text(1, 0), "END");
  EXPECT_EQ(Text(2, 0), "");
}

// In mode 0 only four directions exist, and bit 16 is the column + 1 move. From column 9, that
// move wraps to column 0, and the path's delta of -9 is reduced to +1 before it is encoded.
TEST_F(RouteSearchTest, WrappingColumnsStepAcrossTheEdgeAsPlusOne) {
  Grid g = Open(1, 10, 0);
  g[0][9] = 16;  // only the step to column 10, which wraps to 0
  RouteSetNeighbourMode(0);
  RouteSetGrid(g, true, false);
  RouteStart(false, 0, 9, 0, 0);
  ASSERT_TRUE(RouteStep(100, false, none_));
  EXPECT_EQ(RouteExtractPath(), (std::vector<RouteCell>{{0, 9}, {0, 0}}));
  EXPECT_EQ(Text(0, 0), "2/END");  // column + 1 is the digit 2
  EXPECT_EQ(Text(1, 0), "0,0/END");
}

TEST_F(RouteSearchTest, Heuristic) {
  struct Case {
    int mode;
    int64_t expected;
  } cases[] = {{0, 7}, {1, 25}, {2, 25}};
  // For (0, 0) to (3, 4), mode 0 sums 3 + 4 = 7, while modes 1 and 2 square and add 9 + 16 = 25.
  for (const Case& c : cases) {
    RouteResetState();
    RouteSetNeighbourMode(c.mode);
    EXPECT_EQ(RouteHeuristic(0, 0, 3, 4), c.expected) << c.mode;
  }
  // Far apart the squares do not overflow.
  RouteSetNeighbourMode(1);
  // A row delta of 4e9 squared exceeds int64, so the result clamps to the maximum. 100000 squared,
  // which is 1e10, fits and is returned exactly.
  EXPECT_EQ(RouteHeuristic(-2000000000, 0, 2000000000, 0), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RouteHeuristic(0, 0, 100000, 0), int64_t{10000000000});
}

TEST_F(RouteSearchTest, GridChecksThrowTheirTexts) {
  struct Case {
    Grid grid;
    const char* text;
  } cases[] = {
      {Grid{}, "Map data cannot be empty."},
      {Grid{{}}, "Map data cannot be empty."},
      {Grid{std::vector<uint8_t>(5, 255), std::vector<uint8_t>(4, 255)},
       "All rows in map data must have the same number of columns."},
  };
  // Each bad grid must throw std::invalid_argument with exactly the listed text.
  for (const Case& c : cases) {
    try {
      RouteSetGrid(c.grid, false, false);
      ADD_FAILURE() << c.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

TEST_F(RouteSearchTest, MaxStepsCutsTheTextWithoutItsEnding) {
  RouteSetNeighbourMode(0);
  RouteSetGrid(Open(1, 4), false, false);
  // Columns 0 to 3 are three column + 1 steps, encoded "222".
  RouteStart(false, 0, 0, 0, 3);
  ASSERT_TRUE(RouteStep(100, false, none_));
  int steps = 0;
  // maxSteps 2 cuts the text after two steps and drops the ending, but the step count still
  // reports all 3.
  EXPECT_EQ(Text(0, 2, &steps), "22");
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(Text(0, 0), "222/END");
  EXPECT_EQ(Text(1, 1), "0,1/");
}

TEST_F(RouteSearchTest, PassabilityDiagonalRules) {
  // A wall cell at (0, 1): the diagonal from (0, 0) to (1, 1) has one free side.
  const Costs plain = {{0, 1}, {0, 0}};
  struct Case {
    int mode;
    bool diagonal;  // (0, 0) may step to (1, 1)
    std::string text;
  } cases[] = {{0, false, "62/END"}, {1, false, "62/END"}, {2, true, "3/END"},
               {3, true, "3/END"},   {4, false, "62/END"}};
  for (const Case& c : cases) {
    Grid g;
    ASSERT_TRUE(RouteBuildPassability(c.mode, plain, g));
    EXPECT_EQ((g[0][0] & 8) != 0, c.diagonal) << c.mode;
    RouteResetState();
    RouteSetGrid(g, false, false);
    RouteStart(false, 0, 0, 1, 1);
    ASSERT_TRUE(RouteStep(100, false, none_));
    EXPECT_EQ(Text(0, 0), c.text) << c.mode;
  }
  Grid g;
  // An empty grid, or one whose first row is empty, makes RouteBuildPassability return false.
  EXPECT_FALSE(RouteBuildPassability(1, {}, g));
  EXPECT_FALSE(RouteBuildPassability(1, {{}}, g));
  // On an open 3 x 3 grid the centre gets all 8 bits. Corner (0, 0) gets only row + 1 (4), the
  // diagonal (8) and column + 1 (16), because its other moves would leave the grid.
  ASSERT_TRUE(RouteBuildPassability(3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, g));
  EXPECT_EQ(g[1][1], 255);
  EXPECT_EQ(g[0][0], 4 | 8 | 16);
}

TEST_F(RouteSearchTest, OccupancyBlocksCellsAndDiagonalCorners) {
  RouteSetGrid(Open(3, 3), false, false);
  OccupancyGrid occupancy;
  occupancy.Reset(3, 3);
  occupancy.Mark(1, 0, 0);  // beside the diagonal from (0, 0) to (1, 1)
  RouteStart(false, 0, 0, 1, 1);
  // With occupancy on, the marked cell cannot be entered, and it also closes the diagonal that
  // would pass beside it, so the path goes round through (0, 1).
  ASSERT_TRUE(RouteStep(100, true, occupancy));
  EXPECT_EQ(RouteExtractPath(), (std::vector<RouteCell>{{0, 0}, {0, 1}, {1, 1}}));
  RouteStart(false, 0, 0, 1, 1);
  ASSERT_TRUE(RouteStep(100, false, occupancy));  // without occupancy: straight diagonal
  EXPECT_EQ(RouteExtractPath().size(), 2u);
}

TEST_F(RouteSearchTest, RefusedStartLeavesNothingFound) {
  RouteSetGrid(Open(2, 2), false, false);
  RouteStart(false, 0, 0, 1, 1);
  ASSERT_TRUE(RouteStep(100, false, none_));
  // A start outside the grid is refused. Everything from the earlier successful search must then
  // read as not found: no path, empty text, 0 steps.
  RouteStart(false, 5, 0, 1, 1);  // start outside
  EXPECT_FALSE(RouteHasStart());
  EXPECT_FALSE(RouteStep(100, false, none_));
  EXPECT_TRUE(RouteIsExhausted());
  EXPECT_TRUE(RouteExtractPath().empty());
  int steps = -1;
  EXPECT_EQ(Text(0, 0, &steps), "");
  EXPECT_EQ(steps, 0);
  // The cost spread from a refused start spreads nothing.
  RouteSetCostMap({{1, 1}, {1, 1}}, 100);
  RouteStart(true, -1, -1, -99, -99);
  RouteCostStep(100);
  // Unreached cells hold the int64 maximum, whose low 32 bits read as -1.
  EXPECT_EQ(RouteCostGrid(), (std::vector<int32_t>{-1, -1, -1, -1}));
}

TEST_F(RouteSearchTest, GoalOutsideIsNeverReached) {
  // Row 0, column 5 on a 3-column grid would alias cell (1, 2).
  RouteSetGrid(Open(3, 3), false, false);
  // The final true allows a goal outside the grid. Goal (0, 5) would flatten to index 5, the same
  // as cell (1, 2), so the test requires that the search never stops there, expands all 9 cells
  // and ends exhausted.
  RouteStart(true, 0, 0, 0, 5);
  EXPECT_FALSE(RouteStep(1000, false, none_));
  EXPECT_GE(RouteExpandedCount(), 9);
  EXPECT_TRUE(RouteIsExhausted());
}

TEST_F(RouteSearchTest, CostMapChecksItsSize) {
  RouteSetGrid(Open(2, 3), false, false);
  // Only the total value count is checked against rows × columns (2 × 3 = 6): 3 and 7 values
  // throw.
  EXPECT_THROW(RouteSetCostMap({{1, 1, 1}}, 10), std::invalid_argument);
  EXPECT_THROW(RouteSetCostMap({{1, 1, 1}, {1, 1, 1, 1}}, 10), std::invalid_argument);
  EXPECT_NO_THROW(RouteSetCostMap({{1, 1}, {1, 1}, {1, 1}}, 10));  // 6 values in any rows
}

TEST_F(RouteSearchTest, NegativeCostsCountAsZero) {
  // Two cells of cost -5 once fell between each other without end.
  RouteSetNeighbourMode(0);
  RouteSetGrid(Open(1, 3), false, false);
  // Both -5 costs count as 0, so the spread gives 0, 0, 1. The A* search with that cost map then
  // walks the row as "22".
  RouteSetCostMap({{-5, -5, 1}}, 1000);
  RouteStart(true, 0, 0, -99, -99);
  RouteCostStep(1000);
  EXPECT_EQ(RouteCostGrid(), (std::vector<int32_t>{0, 0, 1}));
  EXPECT_TRUE(RouteIsExhausted());
  RouteStart(false, 0, 0, 0, 2);
  ASSERT_TRUE(RouteStep(1000, false, none_));
  EXPECT_EQ(Text(0, 0), "22/END");
}

TEST_F(RouteSearchTest, HugeCostsSaturate) {
  RouteSetNeighbourMode(0);
  const int32_t big = std::numeric_limits<int32_t>::max();
  RouteSetGrid(Open(1, 3), false, false);
  // Costs add in 64 bits: cell 1 gets 0 + big, which is within maxCost, and cell 2 would need 2 ×
  // big, so it stays unreached (-1).
  RouteSetCostMap({{big, big, big}}, big);
  RouteStart(true, 0, 0, -99, -99);
  RouteCostStep(100);
  EXPECT_EQ(RouteCostGrid(), (std::vector<int32_t>{0, big, -1}));  // 2 × big > maxCost
}

TEST_F(RouteSearchTest, ModeChangeLeavesTheLargestInt32) {
  RouteSetGrid(Open(1, 2), false, false);
  RouteStart(false, 0, 0, 0, 1);
  // A mode different from the one in effect resets every cell to 2147483647 and empties the open
  // list, so the search started before can find nothing.
  RouteSetNeighbourMode(0);
  EXPECT_EQ(RouteCostGrid(), (std::vector<int32_t>{2147483647, 2147483647}));
  EXPECT_FALSE(RouteStep(10, false, none_));
  RouteSetNeighbourMode(0);  // unchanged: nothing
}

TEST_F(RouteSearchTest, WrapDelta) {
  struct Case {
    int a, b, size;
    bool wrap;
    int expected;
  } cases[] = {{9, 0, 10, true, 1},  {0, 9, 10, true, -1}, {9, 0, 10, false, -9},
               {2, 7, 10, true, 5},  {7, 2, 10, true, -5}, {0, 1, 1, true, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(RouteWrapDelta(c.a, c.b, c.size, c.wrap), c.expected) << c.a << "->" << c.b;
}

// ---------------------------------------------------------------------------------------
// Differential test against a literal reference: a plain library heap ordered by f, every
// array reset in full at every start.

struct Reference {
  // A heap entry keyed by f, which is the cost so far plus the heuristic (the heuristic is 0 in
  // spread and cost-map searches).
  struct Entry {
    int32_t row, column;
    int64_t f;
  };
  Grid grid;
  int32_t rows = 0, columns = 0;
  bool wrapColumns = false, wrapRows = false;
  int32_t mode = 1;
  std::vector<std::array<int32_t, 3>> neighbours;
  // Index -1 means no start or goal is set.
  int32_t startIndex = -1, goalIndex = -1, sr = 0, sc = 0, gr = 0, gc = 0;
  // Costs are int64, so sums of large cell costs cannot wrap.
  std::vector<int64_t> cost;
  std::vector<int32_t> parent;
  std::vector<bool> open;
  std::vector<Entry> heap;
  bool found = false;
  int32_t expanded = 0;
  bool costMapMode = false;
  std::vector<int32_t> costMap;
  int32_t maxCost = 0;

  // Greater-than ordering turns the standard max-heap into a min-heap on f.
  static bool Later(const Entry& a, const Entry& b) { return a.f > b.f; }
  // Each entry is {row delta, column delta, passage bit}. Mode 1 gives eight moves and any other
  // mode four.
  void BuildNeighbours() {
    if (mode == 1)
      neighbours = {{0, -1, 1}, {1, -1, 2}, {1, 0, 4}, {1, 1, 8}, {0, 1, 16}, {-1, 1, 32}, {-1, 0, 64}, {-1, -1, 128}};
    else
      neighbours = {{0, -1, 1}, {1, 0, 4}, {0, 1, 16}, {-1, 0, 64}};
  }
  void ResetCells(int64_t value) {
    // Cells are counted as rows × columns of the first row, which matches the module's requirement
    // that all rows have equal length.
    cost.assign(grid.size() * columns, value);
    parent.assign(cost.size(), -1);
    open.assign(cost.size(), false);
  }
  void SetGrid(const Grid& g, bool wc, bool wr) {
    grid = g;
    rows = static_cast<int32_t>(g.size());
    columns = static_cast<int32_t>(g[0].size());
    wrapColumns = wc;
    wrapRows = wr;
    // Unvisited cells start at the int64 maximum, so any real cost is lower.
    ResetCells(std::numeric_limits<int64_t>::max());
    heap.clear();
    costMap.clear();
    costMapMode = found = false;
    startIndex = goalIndex = -1;
    BuildNeighbours();
  }
  // Rows are flattened in order, so only the total count matters. A max of 0 or below keeps the
  // previous maxCost.
  void SetCostMap(const Costs& c, int32_t max) {
    costMapMode = true;
    if (max > 0) maxCost = max;
    costMap.clear();
    for (const auto& row : c) costMap.insert(costMap.end(), row.begin(), row.end());
  }
  void SetMode(int32_t m) {
    // The same mode is ignored. Otherwise all cells reset to 2147483647 and the open list is
    // dropped, as in the ModeChange test.
    if (m == mode) return;
    mode = m;
    BuildNeighbours();
    heap.clear();
    ResetCells(2147483647);
    found = false;
  }
  int64_t Heuristic(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const {
    int64_t dr = std::abs(int64_t{r1} - r2), dc = std::abs(int64_t{c1} - c2);
    // When wrapping, the distance round the edge replaces the direct one if it is no longer.
    if (wrapRows && rows - dr <= dr) dr = rows - dr;
    if (wrapColumns && columns - dc <= dc) dc = columns - dc;
    return mode != 0 ? dr * dr + dc * dc : dr + dc;
  }
  void Start(int32_t r, int32_t c, int32_t g1, int32_t g2, bool outside) {
    sr = r, sc = c, gr = g1, gc = g2;
    expanded = 0;
    auto in = [&](int32_t a, int32_t b) { return a >= 0 && a < rows && b >= 0 && b < columns; };
    // A start outside the grid, or a goal outside without the outside flag, returns before any
    // cell or flag is touched.
    if (!in(r, c) || !(in(g1, g2) || outside)) return;
    goalIndex = g1 * columns + g2;
    startIndex = r * columns + c;
    heap.clear();
    ResetCells(std::numeric_limits<int64_t>::max());
    cost[startIndex] = 0;
    heap.push_back({r, c, Heuristic(r, c, g1, g2)});
    std::push_heap(heap.begin(), heap.end(), Later);
    open[startIndex] = true;
    found = false;
  }
  // Portions call this repeatedly; once the goal is found, later calls return true at once.
  bool Step(int32_t n, bool spread) {
    if (found) return true;
    while (n-- > 0 && !heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), Later);
      const Entry e = heap.back();
      heap.pop_back();
      ++expanded;
      const int32_t i = e.row * columns + e.column;
      open[i] = false;
      // The goal is tested when popped, not when pushed, which is why a one-cell grid counts
      // exactly one expansion.
      if (i == goalIndex) {
        found = true;
        break;
      }
      // Entries are never removed when a cheaper cost is found, so a cell can be popped and
      // counted again. The module must match these counts.
      for (const auto& [dr, dc, bit] : neighbours) {
        // A move is allowed only if the current cell has that move's bit, so raw bits can open one
        // way and not the other.
        if ((grid[e.row][e.column] & bit) == 0) continue;
        int32_t nr = e.row + dr, nc = e.column + dc;
        // Wrapping only handles a step of one cell past an edge, onto the opposite edge.
        if (wrapRows) nr = nr == -1 ? rows - 1 : nr == rows ? 0 : nr;
        if (wrapColumns) nc = nc == -1 ? columns - 1 : nc == columns ? 0 : nc;
        if (nr < 0 || nr >= rows || nc < 0 || nc >= columns) continue;
        const int32_t ni = nr * columns + nc;
        int64_t next;
        if (spread) {
          // Spreading adds the neighbour's own cost and keeps it only if it is lower and no more
          // than maxCost.
          next = cost[i] + costMap[ni];
          if (!(next < cost[ni] && next <= maxCost)) continue;
        } else {
          // A* costs 100 per straight step and 101 per diagonal, plus 1,000,000 per unit of the
          // entered cell's cost when a cost map is set. That makes the cell costs dominate, while
          // diagonals still lose ties.
          next = cost[i] + (dr != 0 && dc != 0 ? 101 : 100);
          if (costMapMode) next += int64_t{1000000} * costMap[ni];
          if (!(next < cost[ni])) continue;
        }
        cost[ni] = next;
        parent[ni] = i;
        const int64_t h = spread || costMapMode ? 0 : Heuristic(nr, nc, gr, gc);
        heap.push_back({nr, nc, next + h});
        std::push_heap(heap.begin(), heap.end(), Later);
        open[ni] = true;
      }
    }
    return found;
  }
  void CostStep(int32_t n) {
    // The start's cost is forced to 0 before each portion, then the search spreads with costs
    // only.
    cost[startIndex] = 0;
    Step(n, true);
  }
  std::vector<RouteCell> Path() const {
    std::vector<RouteCell> p;
    if (!found) return p;
    // The start's parent is -1, which ends the walk back from the goal.
    for (int32_t i = goalIndex; i != -1; i = parent[i]) p.emplace_back(i / columns, i % columns);
    std::reverse(p.begin(), p.end());
    return p;
  }
  std::string Text(int32_t m, int32_t maxSteps) const {
    const auto p = Path();
    if (p.empty()) return "";
    std::string t;
    const int32_t steps = static_cast<int32_t>(p.size()) - 1;
    auto delta = [](int32_t a, int32_t b, int32_t size, bool wrap) {
      int32_t d = b - a;
      // The raw difference is folded round the edge and clamped to one step, so the 9 to 0 wrap
      // yields +1.
      if (wrap && d > size / 2) d -= size;
      else if (wrap && d < -(size / 2)) d += size;
      return std::clamp(d, -1, 1);
    };
    for (int32_t i = 0; i < steps; ++i) {
      if (maxSteps != 0 && i >= maxSteps) return t;
      if (m == 0) {
        const int32_t dr = delta(p[i].first, p[i + 1].first, rows, wrapRows);
        const int32_t dc = delta(p[i].second, p[i + 1].second, columns, wrapColumns);
        // The digit is chosen by (dr + 1) × 3 + (dc + 1). For example, dr 0 and dc +1 gives index
        // 5, which is '2', and dr +1 and dc +1 gives index 8, which is '3'.
        t += "741852963"[(dr + 1) * 3 + (dc + 1)];
      } else {
        // Mode 1 lists each cell after the start as "row,column/".
        t += std::to_string(p[i + 1].first) + "," + std::to_string(p[i + 1].second) + "/";
      }
    }
    // The ending is added only when the maxSteps cut did not return early.
    return t + (m == 0 ? "/END" : "END");
  }
  std::vector<int32_t> CostGrid() const {
    std::vector<int32_t> out;
    // Only the low 32 bits are kept, so the int64 maximum reads as -1 and 2147483647 stays as it
    // is.
    for (int64_t c : cost) out.push_back(static_cast<int32_t>(static_cast<uint64_t>(c) & 0xFFFFFFFFu));
    return out;
  }
};

TEST_F(RouteSearchTest, MatchesTheLiteralReferenceOnRandomGrids) {
  // A fixed seed makes each of the 120 rounds repeatable. SCOPED_TRACE names the round's
  // parameters on failure.
  std::mt19937 rng(20261214);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 120; ++round) {
    const int rows = pick(1, 24), columns = pick(1, 24);
    const int mode = pick(0, 1);
    const bool wrapColumns = pick(0, 3) == 0, wrapRows = pick(0, 3) == 0;
    const bool useCosts = pick(0, 2) == 0, spread = pick(0, 3) == 0;
    SCOPED_TRACE(::testing::Message() << "round " << round << " " << rows << "x" << columns
                                      << " mode " << mode << " costs " << useCosts
                                      << " spread " << spread);
    Costs plain(rows, std::vector<int32_t>(columns));
    for (auto& row : plain)
      for (auto& v : row) v = pick(0, 99) < 25 ? 1 : 0;
    Grid grid;
    ASSERT_TRUE(RouteBuildPassability(pick(0, 3), plain, grid));
    // Replacing the built bits with random bytes now and then adds one-way moves that
    // RouteBuildPassability never produces.
    if (pick(0, 2) == 0)  // raw bits now and then, one-way moves included
      for (auto& row : grid)
        for (auto& v : row) v = static_cast<uint8_t>(pick(0, 255));
    Costs costs(rows, std::vector<int32_t>(columns));
    for (auto& row : costs)
      for (auto& v : row) v = pick(0, 9);

    RouteSetNeighbourMode(mode);
    Reference ref;
    ref.SetMode(mode);
    RouteSetGrid(grid, wrapColumns, wrapRows);
    ref.SetGrid(grid, wrapColumns, wrapRows);
    const int sr = pick(0, rows - 1), sc = pick(0, columns - 1);
    // In spread rounds, the expansion count and the whole cost grid are compared after each of
    // three portions, so partial progress must match too.
    if (spread) {
      const int32_t maxCost = pick(1, 60);
      RouteSetCostMap(costs, maxCost);
      ref.SetCostMap(costs, maxCost);
      RouteStart(true, sr, sc, -99, -99);
      ref.Start(sr, sc, -99, -99, true);
      for (int portion = 0; portion < 3; ++portion) {
        const int n = pick(1, 200);
        RouteCostStep(n);
        ref.CostStep(n);
        EXPECT_EQ(RouteExpandedCount(), ref.expanded);
        EXPECT_EQ(RouteCostGrid(), ref.CostGrid());
      }
      continue;
    }
    if (useCosts) {
      // -1 leaves maxCost as it was, which only the spread rounds use.
      RouteSetCostMap(costs, -1);
      ref.SetCostMap(costs, -1);
    }
    // Two searches on the same grid check that a new start clears everything the previous search
    // left behind.
    for (int start = 0; start < 2; ++start) {
      const int r0 = start == 0 ? sr : pick(0, rows - 1), c0 = start == 0 ? sc : pick(0, columns - 1);
      const int gr = pick(0, rows - 1), gc = pick(0, columns - 1);
      RouteStart(false, r0, c0, gr, gc);
      ref.Start(r0, c0, gr, gc, false);
      bool found = false, refFound = false;
      for (int portion = 0; portion < 4; ++portion) {
        const int n = pick(1, 150);
        found = RouteStep(n, false, none_);
        refFound = ref.Step(n, false);
        ASSERT_EQ(found, refFound) << "portion " << portion;
        EXPECT_EQ(RouteExpandedCount(), ref.expanded);
        // Exhausted must mean exactly not found with an empty open list.
        EXPECT_EQ(RouteIsExhausted(), !ref.found && ref.heap.empty());
      }
      EXPECT_EQ(RouteExtractPath(), ref.Path());
      EXPECT_EQ(RouteCostGrid(), ref.CostGrid());
      for (int m = 0; m < 2; ++m) {
        const int maxSteps = pick(0, 1) ? 0 : pick(1, 5);
        int32_t steps = 0;
        EXPECT_EQ(RouteToText(m, maxSteps, steps), ref.Text(m, maxSteps));
        // Steps is the path length minus 1 when found, and 0 otherwise.
        EXPECT_EQ(steps, found ? static_cast<int32_t>(ref.Path().size()) - 1 : 0);
      }
    }
  }
}

}  // namespace
