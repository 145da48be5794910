// The XY-array command in a counted loop of 1,000,000 passes (1000 x 1000), run frame by
// frame: each pass writes one cell with + and reads it back into a variable. Items per
// second = passes per second of wall time. A numbered and a named array on a map event's
// page, and the same two in a common event after the speed-up pass (its fast forms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"
#include "gamedata/frame_state.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "interpreter/event_frame.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"
#include "interpreter_frames.h"
#include "map/game_event.h"
#include "map/game_map.h"

namespace {

constexpr int kPasses = 1000000;
constexpr int32_t kNormal1 = 2000001;
constexpr int32_t kWritePlus = 0x0310;  // area 3, operator +, write
constexpr int32_t kRead = 0x1300;       // area 3, operator =, read
constexpr int32_t kNamed = 1 << 16;

EventCommand Command(std::initializer_list<int32_t> args, int indent, StringList strings = {}) {
  EventCommand c;
  c.args.assign(args);
  c.indent = static_cast<uint8_t>(indent);
  c.strings = std::move(strings);
  return c;
}

EventCommandList Loop(bool named) {
  const int32_t flag = named ? kNamed : 0;
  const StringList name = named ? StringList{"", "board", "", ""} : StringList{};
  return {Command({179, 1000}, 0),
          Command({179, 1000}, 1),
          Command({255, 7, 1, 2, kWritePlus | flag, 1}, 2, name),
          Command({255, 7, 1, 2, kRead | flag, kNormal1}, 2, name),
          Command({498}, 1),
          Command({498}, 0),
          Command({kEndOfListCode}, 0)};
}

void Prepare() {
  ResetGameState();
  SceneNumber = 1;
  ResetVariableStore();
  LiveVariables.variableSets[0].resize(10);
}

// Arg 0: numbered array; arg 1: named array.
void BM_XyCellsOnMapPage(benchmark::State& state) {
  RegisterSubsystemHooks();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "xy_bench";
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    state.PauseTiming();
    Prepare();
    GameFolder = folder.string() + "/";
    GameMap.mapId = 1;
    GameMap.eventIndexById = {{0, 0}};
    Game_Event& e = GameMap.events.emplace_back();
    e.id = 0;
    e.trigger = 0;
    e.pageIndex = 0;
    e.startFlag = true;
    e.commands = std::make_shared<const EventCommandList>(Loop(state.range(0) == 1));
    StartEventInterpreters(60);
    state.ResumeTiming();
    const int frames = benchsupport::RunEventFramesUntilDone();
    state.counters["frames"] = frames;
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
  ResetGameState();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_XyCellsOnMapPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XyCellsSpedUp(benchmark::State& state) {
  RegisterSubsystemHooks();
  for (auto _ : state) {
    state.PauseTiming();
    Prepare();
    GameCommonEvents.SetCount(2);
    GameCommonEvents.events[1].commands = Loop(state.range(0) == 1);
    PrecompileCommonEvents();
    Game_EventInterpreter in;
    in.StartCommonEvent(1, -1, -1);
    state.ResumeTiming();
    const int frames = benchsupport::RunInterpreterUntilDone(in);
    state.counters["frames"] = frames;
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
  ResetGameState();
}
// Arg 0: numbered array; arg 1: named array.
BENCHMARK(BM_XyCellsSpedUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
