// One map frame of 200 characters that step at random with collision on a 3-layer map:
// each character tries a random step whenever it stands, then glides and animates.
#include <benchmark/benchmark.h>

#include <random>

#include "gamedata/frame_state.h"
#include "map/game_map.h"
#include "map/map_units.h"

namespace {

void MakeCharacterMap() {
  // A fixed seed of 5 builds the same tiles and starting places on every run, so frame times
  // compare across runs.
  std::mt19937 rng(5);
  GameMap.ResetState();
  GameMap.mapId = 1;
  GameMap.mapWidth = 60;
  GameMap.mapHeight = 60;
  GameMap.mapData.layerCount = 3;
  GameMap.mapData.layers.assign(3, IntTable(60, IntList(60, kEmptyCell)));
  // Chip attributes 32 to 43 take these twelve values in order; the first six carry no flags.
  const int flags[] = {0, 0, 0, 0, 0, 0, 0x1, 0x2, 0x4, 0x8, 0xF, 0x25};
  GameMap.chipAttributes.assign(64, 0);
  for (int i = 0; i < 12; ++i) GameMap.chipAttributes[static_cast<size_t>(32 + i)] = flags[i];
  for (auto& layer : GameMap.mapData.layers)
    for (auto& column : layer)
      for (int& cell : column)
        if (rng() % 4 == 0) cell = static_cast<int>(rng() % 12);
  GameMap.events.clear();
  for (int i = 0; i < 200; ++i) {
    Game_Event& e = GameMap.events.emplace_back();
    e.id = i + 1;
    e.x = static_cast<int>(rng() % 118);
    e.y = static_cast<int>(rng() % 118);
    e.realX = e.x * ChipSize * 2;
    e.realY = e.y * ChipSize * 2;
    e.graphicName = "walker.png";
  }
  // The event list was cleared and refilled above, so its indexes are rebuilt to match it.
  GameMap.RebuildEventIndexes();
}

void BM_CharacterFrame200(benchmark::State& state) {
  // Set before MakeCharacterMap, which derives each event's realX and realY from ChipSize.
  ChipSize = 32;
  FrameUnit = 1;
  MakeCharacterMap();
  // Its own seed, 9, so the sequence of steps repeats from run to run, apart from the map's seed.
  std::mt19937 rng(9);
  for (auto _ : state) {
    for (Game_Event& e : GameMap.events) {
      // Only a character that is not moving takes a new step; rng() % 8 picks one of eight
      // directions, 7 meaning up-right.
      if (!e.UpdateMovingFlag()) {
        switch (rng() % 8) {
          case 0: e.MoveDown(true); break;
          case 1: e.MoveLeft(true); break;
          case 2: e.MoveRight(true); break;
          case 3: e.MoveUp(true); break;
          case 4: e.MoveDownLeft(true); break;
          case 5: e.MoveDownRight(true); break;
          case 6: e.MoveUpLeft(true); break;
          default: e.MoveUpRight(true); break;
        }
      }
      e.Update();
    }
    // Keeps the compiler from dropping the frame's writes to the events.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CharacterFrame200)->Unit(benchmark::kMicrosecond);

}  // namespace
