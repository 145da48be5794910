// The route search: a shortest path over a grid of cells whose allowed moves are a
// PassageBits byte per cell, run in portions of node expansions.
//
// One module state for the whole program: a caller sets the grid (and the neighbour mode,
// optionally a cost map), starts a search, steps it until found or exhausted, and reads
// the path, the path as text or the cost of every cell. The first index of a grid is the
// row; on the map's passage grid ([x][y]) the rows are map columns.
//
// Cost, parent and open bit of each cell are re-armed by a search stamp, so a start costs
// the cells the search reaches, not the whole grid. The open list is an array heap keyed
// by f alone; a cell pushed again is not looked for in the heap, and an outdated entry is
// expanded (and counted) again when it comes to the top. Paths, texts and expanded counts
// depend on these exact moves.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map/occupancy_grid.h"

// A cell as (row, column).
using RouteCell = std::pair<int32_t, int32_t>;

// Back to the state at program start: no grid, eight neighbours, no cost map, maxCost 0.
void RouteResetState();

// Installs a grid (copied). Throws std::invalid_argument "Map data cannot be empty." when
// there is no row or the first row is empty, and "All rows in map data must have the same
// number of columns." when a row differs in length from the first.
void RouteSetGrid(const std::vector<std::vector<uint8_t>>& rows, bool wrapColumns,
                  bool wrapRows);
// Turns on the cost map: the extra cost of entering each cell, rows × columns values in
// row order (a cost below 0 counts as 0). maxCost, the limit of RouteCostStep, is taken
// when positive. Throws std::invalid_argument unless there is one value per grid cell.
void RouteSetCostMap(const std::vector<std::vector<int32_t>>& rows, int32_t maxCost);
// 1: eight neighbours; any other value: four. A change drops the search in progress.
void RouteSetNeighbourMode(int32_t mode);
// Starts a search from (startRow, startColumn) to (goalRow, goalColumn). The start must
// lie in the grid, and the goal too unless allowGoalOutside; a start refused drops the
// search in progress (nothing is found, nothing spreads).
void RouteStart(bool allowGoalOutside, int32_t startRow, int32_t startColumn,
                int32_t goalRow, int32_t goalColumn);
// True when the last start was taken.
bool RouteHasStart();
// A* for at most n expansions. With useOccupancy a neighbour whose occupancy (looked up
// before wrapping) is 1 or more is skipped, and a diagonal one also when either cell
// beside it is. Answers found.
bool RouteStep(int32_t n, bool useOccupancy, const OccupancyGrid& occupancy);
// Cost-limited spread over the cost map from the start, for at most n expansions: the
// step cost is the entered cell's cost alone, and no cell gets a cost above maxCost.
void RouteCostStep(int32_t n);
// Not found and nothing left to expand.
bool RouteIsExhausted();
// The path from the start to the goal, both included; empty when not found.
std::vector<RouteCell> RouteExtractPath();
// The low 32 bits of every cell's cost, row-major (an unreached cell gives -1).
std::vector<int32_t> RouteCostGrid();
int32_t RouteRows();
int32_t RouteColumns();
// The path as text: mode 0 one keypad digit per step and "/END", mode 1 "row,column/" per
// cell after the start and "END"; other modes empty. maxSteps ≠ 0 cuts the text after
// that many steps, without its ending. steps receives the path's step count.
std::string RouteToText(int32_t mode, int32_t maxSteps, int32_t& steps);
int32_t RouteExpandedCount();
// Squared distance (eight neighbours) or sum of the distances (four), the shorter way
// round on a wrapping axis; 64-bit and saturating.
int64_t RouteHeuristic(int32_t row1, int32_t column1, int32_t row2, int32_t column2);
// b - a, the shorter way round when wrap is set.
int32_t RouteWrapDelta(int32_t a, int32_t b, int32_t size, bool wrap);
// Passage bits from a grid of free (0) and blocked (non-zero) cells. diagonalMode 1: a
// diagonal needs both side cells free, 2: one of them, 3: none, other values: no
// diagonals. False (out untouched) for an input without rows or with an empty first row.
bool RouteBuildPassability(int32_t diagonalMode, const std::vector<std::vector<int32_t>>& in,
                           std::vector<std::vector<uint8_t>>& out);
