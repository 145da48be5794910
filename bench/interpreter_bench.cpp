// A map event's list driven frame by frame as the scene loop drives it: a counted loop of
// 5,000,000 passes (5000 x 1000) whose body is one command. Items per second = loop passes per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/subsystem_hooks.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"
#include "interpreter/event_frame.h"
#include "interpreter/event_interpreter.h"
#include "map/event_seams.h"
#include "map/game_map.h"

namespace {

EventCommand Command(std::initializer_list<int32_t> args, int indent) {
  EventCommand c;
  c.args.assign(args);
  c.indent = static_cast<uint8_t>(indent);
  return c;
}

void BM_CountedLoopFrameByFrame(benchmark::State& state) {
  constexpr int kPasses = 5000000;
  RegisterSubsystemHooks();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "interpreter_bench";
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    state.PauseTiming();
    ResetGameState();
    GameFolder = folder.string() + "/";
    SceneNumber = 1;
    GameMap.mapId = 1;
    GameMap.eventIndexById = {{0, 0}};
    GameMap.events.emplace_back();
    MapEventExtras& e = MapEventExtrasById[0];
    e.trigger = 0;
    e.startFlag = true;
    // The body is the variable command (skipped while it is not built).
    // Literal counts stop below 1000000: 5000 passes of a loop of 1000.
    e.pages = {{Command({179, 5000}, 0), Command({179, 1000}, 1), Command({121, 2000001, 2000001, 1, 0}, 2),
                Command({498}, 1), Command({498}, 0), Command({kEndOfListCode}, 0)}};
    StartEventInterpreters(60);
    state.ResumeTiming();
    int frames = 0;
    do {
      RunEventFrame();
      ++frames;
    } while (RootInterpreter().Running() && frames < 100000);
    state.counters["frames"] = frames;
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
  ResetGameState();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CountedLoopFrameByFrame)->Unit(benchmark::kMillisecond);

}  // namespace
