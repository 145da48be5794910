// Map events made and deleted while the map runs: on a map that already holds 1,000
// events, 1,000 creations (each takes the smallest free ID) and then 1,000 deletions.
#include <benchmark/benchmark.h>

#include <string>

#include "map/character_sprite.h"
#include "map/game_map.h"
#include "map/runtime_events.h"

namespace {

constexpr int kFileEvents = 1000;
constexpr int kMade = 1000;

void MakeMap() {
  GameMap.ResetState();
  GameMap.mapId = 1;
  GameMap.mapWidth = 100;
  GameMap.mapHeight = 100;
  GameMap.mapData.events.clear();
  for (int id = 0; id < kFileEvents; ++id) GameMap.mapData.events.emplace_back(id);
  for (const MapEventData& stored : GameMap.mapData.events) GameMap.events.emplace_back(GameMap.mapId, stored);
  GameMap.RebuildEventIndexes();
  MapSprites().Rebuild(false);
}

// Makes kMade events, then deletes them oldest first (each deletion moves the events
// around it) or newest first (nothing moves).
void MakeThenDelete(benchmark::State& state, bool oldestFirst) {
  MakeMap();
  RuntimeEventSpec spec;
  spec.x = 3;
  spec.y = 4;
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < kMade; ++i) ok &= CreateMapEventAtRunTime(spec) == std::to_string(kFileEvents + i);
    for (int i = 0; i < kMade; ++i)
      ok &= DeleteMapEventAtRunTime(kFileEvents + (oldestFirst ? i : kMade - 1 - i)) == "1 <<OK>>";
  }
  if (!ok || GameMap.events.size() != static_cast<size_t>(kFileEvents)) state.SkipWithError("unexpected answer");
  MapSprites().Clear();
  GameMap.ResetState();
}

void BM_RuntimeEventsMakeThenDelete(benchmark::State& state) { MakeThenDelete(state, true); }
BENCHMARK(BM_RuntimeEventsMakeThenDelete)->Unit(benchmark::kMillisecond);

void BM_RuntimeEventsMakeThenDeleteNewestFirst(benchmark::State& state) { MakeThenDelete(state, false); }
BENCHMARK(BM_RuntimeEventsMakeThenDeleteNewestFirst)->Unit(benchmark::kMillisecond);

}  // namespace
