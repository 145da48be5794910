// The variable-plus command (124). A map event's counted loop, driven frame by frame as the
// scene loop drives it, whose body asks mixed readings of every category on a 40 x 30 map
// with 20 events among 1,000 pictures: items per second = readings per second. Argument 1
// adds an event's free directions to the body (four step tests of the map), 0 leaves it out. Then the
// readings that ask the operating system or the renderer, one call per item: the process's
// memory (kind 22), the system's available memory (kind 23) and a screen pixel (k 158).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/subsystem_hooks.h"
#include "bench_support.h"
#include "picture/picture_list.h"
#include "display/screen.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/screen_size.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/event_frame.h"
#include "interpreter/event_interpreter.h"
#include "interpreter_frames.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/map_units.h"

namespace {

constexpr int32_t kTarget = 2000001;

EventCommand Command(std::initializer_list<int32_t> args, int indent) {
  EventCommand c;
  c.args.assign(args);
  c.indent = static_cast<uint8_t>(indent);
  return c;
}

constexpr int32_t Flags(int category, int op = 0, int32_t extra = 0) { return extra | (op << 8) | (category << 12); }

// The readings of the loop's body, one command each; with `steps` also an event's free
// directions (four step tests of the map).
std::vector<EventCommand> MixedReadings(int indent, bool steps) {
  std::vector<EventCommand> body = {
      Command({124, kTarget, Flags(1), -2, 0}, indent),                      // player's tile X
      Command({124, kTarget, Flags(1, 1), 3, 28}, indent),                   // zoomed screen X
      Command({124, kTarget, Flags(2, 0, 2 << 16), 5, 6}, indent),           // blocked by tiles
      Command({124, kTarget, Flags(2, 0, (0 << 16) | 0x20), 11, 13}, indent),  // tile tag
      Command({124, kTarget, Flags(2, 0, 150 << 16), 200, 150}, indent),     // event under a point
      Command({124, kTarget, Flags(3), 13}, indent),                         // event under the mouse
      Command({124, kTarget, Flags(3), 26}, indent),                         // event count
      Command({124, kTarget, Flags(4), 500, 5}, indent),                     // a picture's opacity
      Command({124, kTarget, Flags(4), 501, 37}, indent),                    // the next picture ID
  };
  if (steps) body.push_back(Command({124, kTarget, Flags(1), 7, 30}, indent));  // an event's free directions
  return body;
}

void BuildWorld() {
  ResetGameState();
  SceneNumber = 1;
  LiveVariables.variableSets[0].resize(10);
  ChipSize = 32;
  GameMap.mapId = 1;
  GameMap.mapWidth = 40;
  GameMap.mapHeight = 30;
  GameMap.mapData.layerCount = 3;
  GameMap.mapData.layers.assign(3, IntTable(40, IntList(30, 100000)));
  GameMap.chipAttributes.assign(64, 0);
  GameMap.chipTags.assign(64, 0);
  for (int i = 0; i < 20; ++i) {
    GameMap.eventIndexById[i] = i;
    Game_Event& e = GameMap.events.emplace_back();
    e.id = i;
    e.x = 2 * (i % 10) + 4;
    e.y = 2 * (i / 10) + 4;
    e.realX = e.x * ChipSize * 2;
    e.realY = e.y * ChipSize * 2;
    e.pageIndex = 0;
    e.trigger = 0;
  }
  for (int32_t id = 0; id < 2000; id += 2) {
    Game_Picture& p = GamePictures.pictures.emplace_back();
    p.id = id;
    p.opacity = 255;
  }
  GamePictures.RebuildIndex();
}

void BM_VariablePlusMixedLoopFrameByFrame(benchmark::State& state) {
  constexpr int kOuter = 100, kInner = 1000;
  RegisterSubsystemHooks();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "variable_plus_bench";
  std::filesystem::create_directories(folder);
  const std::vector<EventCommand> body = MixedReadings(2, state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    BuildWorld();
    GameFolder = folder.string() + "/";
    Game_Event& e = GameMap.events[0];
    e.startFlag = true;
    EventCommandList list{Command({179, kOuter}, 0), Command({179, kInner}, 1)};
    list.insert(list.end(), body.begin(), body.end());
    list.insert(list.end(), {Command({498}, 1), Command({498}, 0), Command({kEndOfListCode}, 0)});
    e.commands = std::make_shared<const EventCommandList>(std::move(list));
    StartEventInterpreters(60);
    state.ResumeTiming();
    const int frames = benchsupport::RunEventFramesUntilDone();
    state.counters["frames"] = frames;
  }
  state.SetItemsProcessed(state.iterations() * kOuter * kInner * static_cast<int64_t>(body.size()));
  ResetGameState();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_VariablePlusMixedLoopFrameByFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One reading per item through the command table.
void RunOneReading(benchmark::State& state, int32_t flags, int32_t a3, int32_t a4) {
  RegisterSubsystemHooks();
  BuildWorld();
  EventCommand command = Command({124, kTarget, flags, a3, a4}, 0);
  Game_EventInterpreter in;
  in.currentCommand = &command;
  const CommandHandler handler = FindCommandRow(124).handler;
  for (auto _ : state) benchmark::DoNotOptimize(handler(in));
  state.SetItemsProcessed(state.iterations());
  ResetGameState();
}

void BM_VariablePlusProcessMemory(benchmark::State& state) { RunOneReading(state, Flags(3), 22, 0); }
void BM_VariablePlusAvailableMemory(benchmark::State& state) { RunOneReading(state, Flags(3), 23, 0); }
void BM_VariablePlusScreenPixel(benchmark::State& state) {
  if (!benchsupport::Started(state, benchsupport::StartHeadlessKit())) return;
  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenScale = 1;
  DxSetRenderTarget(0);
  DxDrawRect(0, 0, 640, 480, 0xFF204060u, 1);
  RunOneReading(state, Flags(2, 0, 158 << 16), 100, 100);
}

BENCHMARK(BM_VariablePlusProcessMemory);
BENCHMARK(BM_VariablePlusAvailableMemory);
BENCHMARK(BM_VariablePlusScreenPixel);

}  // namespace
