// A map event's list driven frame by frame as the scene loop drives it: a counted loop of
// 5,000,000 passes (5000 x 1000) whose body is one command. Items per second = loop passes
// per second of wall time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#if BENCH_LUA
#include <lua.hpp>
#endif

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"
#include "gamedata/frame_state.h"
#include "gamedata/variables.h"
#include "interpreter/event_frame.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"
#include "interpreter_frames.h"
#include "map/event_seams.h"
#include "map/game_event.h"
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
    LiveVariables.variableSets[0].resize(10);  // the normal variables the body adds to
    GameMap.mapId = 1;
    GameMap.eventIndexById = {{0, 0}};
    Game_Event& e = GameMap.events.emplace_back();
    e.id = 0;
    e.trigger = 0;
    e.pageIndex = 0;
    e.startFlag = true;
    // The body is the variable command (argument 0) or a command that is skipped
    // (argument 1: the loop and dispatch alone).
    // Literal counts stop below 1000000: 5000 passes of a loop of 1000.
    // Argument 2: the variable command with every command through its handler (the
    // dispatch as it was before lists were decoded).
    const EventCommand body = state.range(0) != 1 ? Command({121, 2000001, 2000001, 1, 0}, 2) : Command({212}, 2);
    UseDecodedGeneralForms(state.range(0) != 2);
    e.commands = std::make_shared<const EventCommandList>(EventCommandList{
        Command({179, 5000}, 0), Command({179, 1000}, 1), body,
        Command({498}, 1), Command({498}, 0), Command({kEndOfListCode}, 0)});
    StartEventInterpreters(60);
    state.ResumeTiming();
    const int frames = benchsupport::RunEventFramesUntilDone();
    state.counters["frames"] = frames;
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
  UseDecodedGeneralForms(true);
  ResetGameState();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CountedLoopFrameByFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same loop as a common event after the speed-up pass (fast forms), frame by frame.
void BM_CountedLoopPrecompiled(benchmark::State& state) {
  constexpr int kPasses = 5000000;
  RegisterSubsystemHooks();
  for (auto _ : state) {
    state.PauseTiming();
    ResetGameState();
    GameCommonEvents.SetCount(2);
    ResetVariableStore();
    LiveVariables.variableSets[0].resize(10);
    SceneNumber = 1;
    GameCommonEvents.events[1].commands = {Command({179, 5000}, 0), Command({179, 1000}, 1),
                                           Command({121, 2000001, 2000001, 1, 0}, 2), Command({498}, 1),
                                           Command({498}, 0), Command({kEndOfListCode}, 0)};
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
BENCHMARK(BM_CountedLoopPrecompiled)->Unit(benchmark::kMillisecond)->UseRealTime();

#if BENCH_LUA
// The same 5,000,000 passes in Lua 5.4: a counted loop of 1000 inside one of 5000, adding 1
// to a global each pass. The floor the interpreter's counted loop is compared with.
void BM_CountedLoopLua(benchmark::State& state) {
  constexpr int kPasses = 5000000;
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  const char* const chunk = "x = 0 for i = 1, 5000 do for j = 1, 1000 do x = x + 1 end end";
  if (luaL_loadstring(lua, chunk) != LUA_OK) {
    state.SkipWithError("the chunk did not load");
    lua_close(lua);
    return;
  }
  for (auto _ : state) {
    lua_pushvalue(lua, -1);
    if (lua_pcall(lua, 0, 0, 0) != LUA_OK) {
      state.SkipWithError("the chunk failed");
      break;
    }
  }
  lua_getglobal(lua, "x");
  state.counters["x"] = static_cast<double>(lua_tointeger(lua, -1));
  state.SetItemsProcessed(state.iterations() * kPasses);
  lua_close(lua);
}
BENCHMARK(BM_CountedLoopLua)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The pass over 1,000 common events of 100 commands: loops, conditions, variable commands.
void BM_SpeedupPass(benchmark::State& state) {
  RegisterSubsystemHooks();
  ResetGameState();
  GameCommonEvents.SetCount(1000);
  ResetVariableStore();
  LiveVariables.variableSets[0].resize(10);
  EventCommandList list;
  for (int block = 0; block < 14; ++block) {
    list.push_back(Command({179, 10}, 0));
    list.push_back(Command({121, 1600001, 1600001, 1, 0x100}, 1));
    list.push_back(Command({111, 1, 1600001, 5, 0x12}, 1));
    list.push_back(Command({401, 1}, 1));
    list.push_back(Command({121, 2000001, 2000002, 3, 0x2000}, 2));
    list.push_back(Command({499}, 1));
    list.push_back(Command({498}, 0));
  }
  list.push_back(Command({kEndOfListCode}, 0));
  list.resize(100, Command({kEndOfListCode}, 0));
  for (CommonEvent& e : GameCommonEvents.events) e.commands = list;
  for (auto _ : state) PrecompileCommonEvents();
  ResetGameState();
}
BENCHMARK(BM_SpeedupPass)->Unit(benchmark::kMillisecond);

}  // namespace
