// Route search on a 500 × 500 grid with a fifth of the cells walls (fixed seed), eight
// neighbours: one search from corner to corner; and 100 map events walking searched paths
// around characters (path mode 17) to random goals, one map update of all of them per
// frame, averaged over 600 frames with the worst frame reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <random>

#include "gamedata/basic_settings.h"
#include "gamedata/frame_state.h"
#include "map/character_settings.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "map/path_following.h"
#include "map/route_search.h"

namespace {

// Both benchmarks share the walls from WallGrid and the global route, map and player state, so
// each sets what it uses before its timed loop. BM_RouteCornerToCorner builds a passability grid
// once, then times one whole search per iteration and reads the path's step count afterwards.
// BM_Route100WalkersMode17 copies the walls into the map's single layer, places 100 events on free
// tiles with walk-to routes, and times each frame's update of all of them.
constexpr int kSize = 500;

// 0 free, 1 wall; the corners stay free.
std::vector<std::vector<int32_t>> WallGrid() {
  // The fixed seed gives the same walls on every run, so figures compare across builds; a cell is
  // a wall when rng() % 5 == 0.
  std::mt19937 rng(42);
  std::vector<std::vector<int32_t>> cells(kSize, std::vector<int32_t>(kSize, 0));
  for (auto& row : cells)
    for (int32_t& c : row) c = rng() % 5 == 0 ? 1 : 0;
  // The corner search starts at (0, 0) and ends at (kSize - 1, kSize - 1), so both must be
  // walkable.
  cells[0][0] = cells[kSize - 1][kSize - 1] = 0;
  return cells;
}

void BM_RouteCornerToCorner(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> grid;
  RouteBuildPassability(1, WallGrid(), grid);
  const OccupancyGrid none;
  RouteResetState();
  RouteSetNeighbourMode(1);
  bool found = false;
  for (auto _ : state) {
    // The grid is set again inside the timed loop, so its cost is counted in every search.
    RouteSetGrid(grid, false, false);
    RouteStart(false, 0, 0, kSize - 1, kSize - 1);
    // The largest int32_t step budget lets one call run the search to its end.
    found = RouteStep(std::numeric_limits<int32_t>::max(), false, none);
    benchmark::DoNotOptimize(found);
  }
  int32_t steps = 0;
  RouteToText(0, 0, steps);
  state.counters["found"] = found;
  state.counters["expanded"] = RouteExpandedCount();
  state.counters["steps"] = steps;
}
BENCHMARK(BM_RouteCornerToCorner)->Unit(benchmark::kMillisecond);

MoveRoute WalkTo(int x, int y) {
  MoveCommand c;
  c.code = 61;
  c.intArgs = {x, y};
  MoveRoute r;
  r.commands = {c};
  return r;
}

void BM_Route100WalkersMode17(benchmark::State& state) {
  ChipSize = 32;
  FrameUnit = 1;
  // Only written when the setting has storage; otherwise the default stays.
  if (GameBasicSettings.byteFields[kSettingMoveDirections])
    *GameBasicSettings.byteFields[kSettingMoveDirections] = 8;
  const auto walls = WallGrid();
  GameMap.ResetState();
  GameMap.mapId = 1;
  GameMap.mapWidth = kSize;
  GameMap.mapHeight = kSize;
  GameMap.mapData.layerCount = 1;
  GameMap.mapData.layers.assign(1, IntTable(kSize, IntList(kSize, kEmptyCell)));
  GameMap.chipAttributes.assign(64, 0);
  GameMap.chipAttributes[33] = 0xF;
  for (int x = 0; x < kSize; ++x)
    for (int y = 0; y < kSize; ++y)
      if (walls[x][y] != 0) GameMap.mapData.layers[0][x][y] = 1;
  GameMap.BuildPassageGrid(false, 0, 0, kWholeMap, kWholeMap);
  std::mt19937 rng(7);
  auto freeTile = [&](int& x, int& y) {
    do {
      x = static_cast<int>(rng() % kSize);
      y = static_cast<int>(rng() % kSize);
    } while (walls[x][y] != 0);
  };
  GamePlayer = Game_Player();
  GamePlayer.x = GamePlayer.y = 0;
  GameMap.events.clear();
  for (int i = 0; i < 100; ++i) {
    Game_Event& e = GameMap.events.emplace_back();
    e.id = e.data.id = i + 1;
    int x, y;
    freeTile(x, y);
    // Event positions are twice the tile coordinates: tile (3, 5) gives x = 6, y = 10 and realX =
    // 6 * 32 * 2 = 384.
    e.x = 2 * x;
    e.y = 2 * y;
    e.realX = e.x * ChipSize * 2;
    e.realY = e.y * ChipSize * 2;
    e.graphicName = "walker.png";
  }
  GameMap.RebuildEventIndexes();
  // Local goals (within 40 tiles) as walkers on a map go from place to place.
  auto newGoal = [&](Game_Event& e) {
    int x, y;
    do {
      freeTile(x, y);
    } while (std::abs(x - e.x / 2) > 40 || std::abs(y - e.y / 2) > 40);
    e.ForceMoveRoute(WalkTo(x, y));
  };
  for (Game_Event& e : GameMap.events) newGoal(e);
  double worstMs = 0, totalMs = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < 600; ++frame) {
      const auto t0 = std::chrono::steady_clock::now();
      // The grid is cleared inside the frame's timing, before any event updates.
      ClearOccupancyGrid();
      for (Game_Event& e : GameMap.events) {
        // An event with no forced route left gets a new goal, so every walker keeps moving; the
        // goal search is timed too.
        if (!e.forcedRoute) newGoal(e);
        e.Update();
      }
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worstMs = std::max(worstMs, ms);
      totalMs += ms;
      ++frames;
    }
  }
  // The max with 1 keeps the division defined when no frame ran.
  state.counters["frame_ms_avg"] = totalMs / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["frame_ms_worst"] = worstMs;
}
BENCHMARK(BM_Route100WalkersMode17)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
