// The passage grid of a whole 300 x 400 map with 3 layers, as a map load builds it.
#include <benchmark/benchmark.h>

#include <random>

#include "map/game_map.h"

namespace {

// Fills a 300 x 400 map of 3 layers from the fixed seed 3, so every run times the same grid: each
// cell stays kEmptyCell unless a draw is odd, and then takes the next draw modulo 13, a value from
// 0 to 12.
void MakeMap(Game_Map& map) {
  std::mt19937 rng(3);
  map.mapId = 1;
  map.mapData.header.width = map.mapWidth = 300;
  map.mapData.header.height = map.mapHeight = 400;
  map.mapData.layerCount = 3;
  map.mapData.layers.assign(3, IntTable(300, IntList(400, kEmptyCell)));
  const int flags[] = {0, 0, 0, 0, 0x1, 0x2, 0x4, 0x8, 0xF, 0x25, 0x200, 0x10, 0x40};
  map.chipAttributes.assign(64, 0);
  // Chip numbers 32 to 44 get the 13 flags in order; the other 51 of the 64 entries stay 0.
  for (int i = 0; i < 13; ++i) map.chipAttributes[static_cast<size_t>(32 + i)] = flags[i];
  for (auto& layer : map.mapData.layers)
    for (auto& column : layer)
      for (int& cell : column)
        if (rng() % 2) cell = static_cast<int>(rng() % 13);
}

void BM_PassageGridWholeMap(benchmark::State& state) {
  Game_Map map;
  MakeMap(map);
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.BuildPassageGrid(false, 0, 0, kWholeMap, kWholeMap));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PassageGridWholeMap)->Unit(benchmark::kMillisecond);

}  // namespace
