// One map-scene frame (the update and the draw submission; the present is not timed) at 640 x 480:
// three filled tile layers of 32-pixel chips, animated autotiles, a panorama and a fog; and
// the same frame on plain layers with 200 wandering events with graphics and the player; and
// those events with sprite effects (an extra layer with options, a shadow, blend types,
// colour effects, zoom).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/database.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "platform/dx.h"
#include "scene/map_scene.h"
#include "scene/scene.h"

namespace {

void WriteImage(const std::filesystem::path& path, int w, int h, int seed) {
  const int soft = DxCreateSoftImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) DxSetSoftImagePixel(soft, x, y, (x * 7 + seed) & 255, (y * 5) & 255, seed, 255);
  DxSaveSoftImagePng(path.string(), soft);
  DxDeleteSoftImage(soft);
}

void BM_MapSceneFrame(benchmark::State& state) {
  const bool characters = state.range(0) != 0;
  const bool effects = state.range(0) == 2;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DxInitOptions o;
  o.width = 640;
  o.height = 480;
  o.hidden = true;
  DxInit(o);
  ResetGameState();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "map_scene_bench";
  std::filesystem::create_directories(folder / "Data");
  GameFolder = folder.string() + "/";
  DataFolderPath = "Data/";
  WriteImage(folder / "Data/chips.png", 256, 512, 1);
  WriteImage(folder / "Data/water_FRAME=10.png", 96, 160, 2);
  WriteImage(folder / "Data/far.png", 640, 480, 3);
  WriteImage(folder / "Data/fog.png", 256, 256, 4);
  ChipSize = 32;
  ScreenWidth = 640;
  ScreenHeight = 480;
  SceneNumber = 1;
  GameMap.mapId = 1;
  GameMap.mapWidth = 40;
  GameMap.mapHeight = 30;
  GameMap.mapData.layerCount = 3;
  std::mt19937 rng(5);
  GameMap.mapData.layers.assign(3, IntTable(40, IntList(30, kEmptyCell)));
  for (auto& layer : GameMap.mapData.layers)
    for (auto& column : layer)
      for (int& cell : column) cell = rng() % 4 == 0 ? 200000 + 1000 * (rng() % 5) + 111 * (rng() % 5) : int(rng() % 120);
  GameMap.chipAttributes.assign(160, 0);
  GameMap.chipAttributes[40] = 0x100;
  GameMap.chipAttributes[50] = 0x10;
  GameMap.chipImageName = "chips.png";
  GameMap.autotileImageNames[0] = "water_FRAME=10.png";
  LiveSystemSlots.value[66] = -2;
  LiveSystemSlots.panoramaFileName = "far.png\n8\n0\n2";
  Screen.sys.panoramaByName = 1;
  LiveSystemSlots.value[61] = -2;
  LiveSystemSlots.fogFileName = "fog.png\n-4\n4";
  Screen.sys.fogByName = 1;
  if (characters) {
    // Plain chips (no autotiles, panorama or fog), so that the figure is the characters'.
    for (auto& layer : GameMap.mapData.layers)
      for (auto& column : layer)
        for (int& cell : column) cell = int(rng() % 120);
    Screen.sys.panoramaByName = 0;
    Screen.sys.fogByName = 0;
    WriteImage(folder / "Data/walker.png", 192, 128, 5);
    GameMap.events.clear();
    for (int i = 0; i < 200; ++i) {
      Game_Event& e = GameMap.events.emplace_back();
      e.id = e.data.id = i + 1;
      e.MoveTo(static_cast<int>(rng() % 40), static_cast<int>(rng() % 30), 0);
      e.SetGraphic("walker.png");
      e.moveType = 2;  // random steps
      e.moveFrequency = 1;
      if (effects) {
        e.SetGraphicByName(1, "<<X+=4 Y+=-8 OPA=160>>walker.png");
        e.pageFlags[0] = 1;  // the shadow of row 1
        e.blendType = static_cast<int16_t>(i % 3);
        if (i % 4 == 0) {
          e.toneColor = 150 << 16 | 100 << 8 | 80;
          e.toneFrames = e.toneFramesLeft = 1000;
        }
      }
    }
    if (effects) {
      WriteImage(folder / "Data/shadow.png", 192, 32, 6);
      SystemDatabase.SetTypeCount(10);
      SystemDatabase.AppendFields(9, ByteList{2}, 1, IntList{0});
      SystemDatabase.SetDataCount(9, 2);
      SystemDatabase.WriteString(9, 1, 0, "shadow.png");
      GameMap.zoomPercent = 150;
      GameMap.zoomCenterX = 320;
      GameMap.zoomCenterY = 240;
    }
    GameMap.RebuildEventIndexes();
    GamePlayer.SetGraphic("walker.png");
    GamePlayer.MoveTo(20, 15, 0);
  }
  MapSceneView().Rebuild();
  for (auto _ : state) {
    SceneTiming.drawThisFrame = true;
    GameMap.displayX += 4;
    UpdateMapScene();
    // The renderer queues the frame's draws until a present: shown outside the timing,
    // so that the queue does not grow from frame to frame.
    state.PauseTiming();
    DxPresent();
    state.ResumeTiming();
  }
  MapSceneView().tilemap.reset();
  ClearImageCache();
  ResetGameState();
  DxShutdown();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MapSceneFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("characters")->Unit(benchmark::kMicrosecond);

// The pacing alone at 60 frames a second on the real clock: 120 passes, each with 2 ms of a
// frame's work (a loop on the clock stands in for it) before it is paced. The time is a
// pass's; "fps" the passes a second (60.06 when every pass keeps to 16.65 ms). Sleeps that
// wake late, as on a busy machine, show here as a rate below that.
void BM_PacedPasses(benchmark::State& state) {
  constexpr int kPasses = 120;
  SceneTiming = MapSceneTiming{};
  SceneTiming.hasDrawn = true;
  SceneTiming.lastFrameMs = DxGetTickMs64();
  SceneTiming.lastFrameUs = DxGetTickUs();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; ++pass) {
      const auto workEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
      while (std::chrono::steady_clock::now() < workEnd) {
      }
      PaceMapSceneFrame(1.0f, 60);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds / kPasses);
    total += seconds;
  }
  state.counters["fps"] = total > 0 ? kPasses * static_cast<double>(state.iterations()) / total : 0;
  ResetGameState();
}
BENCHMARK(BM_PacedPasses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
