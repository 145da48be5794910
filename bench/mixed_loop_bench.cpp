// What a menu or battle loop runs each frame, as one loop of mixed commands: arithmetic,
// a two-way condition, a string set from a text with two variable codes, a database read,
// an XY-array add, a common-event call with two number arguments and a return value. Run on
// a map page and as a sped-up common event, with the same loop in Lua 5.4 in this process
// as the anchor. Items per second = loop passes (or calls, or string sets) per second.
//
// Two builds that run the very same instructions can differ here by a tenth: where the
// linker puts the interpreter's code changes how the processor fetches and predicts it. One
// build's objects, not recompiled, linked again with their sections in other orders
// (lld's --shuffle-sections) ran the 100,000 passes on a map page in anything from 24 to 27 ms.
// Before reading a change into a difference of that size, compare the instructions the
// loop runs (valgrind --tool=callgrind --toggle-collect='RunEventFrame*'): they repeat
// exactly from run to run and from build to build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#if BENCH_LUA
#include <lua.hpp>
#endif

#include "app/subsystem_hooks.h"
#include "call_loops.h"
#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"

namespace {

using namespace callloops;

constexpr int kCallee = 2;

// The mixed body with its call: V7 = call(V1, V3).
EventCommandList MixedBody() { return callloops::MixedBody(CallOf(500000 + kCallee, V(1), V(3), V(7), 1)); }

// The game state the loop reads, with the callee (self 2 = self 0 * 2 + self 1, returned).
void SetUpWorld() {
  SetUpCells(3);
  CommonEvent& callee = GameCommonEvents.events[kCallee];
  callee.commands = {Command({121, kSelf + 2, kSelf, 2, VarFlags(0, 2)}, 0),
                     Command({121, kSelf + 2, kSelf + 1, 0, VarFlags(1, 0)}, 0), End()};
  callee.returnVariable = 2;
}

// The process's resident peak grown by the run, in KB (the peak is reset first).
struct PeakMemory {
  static long Read(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
      if (line.compare(0, n, field) == 0) return std::stol(line.substr(n));
    return 0;
  }
  long start;
  PeakMemory() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    start = Read("VmRSS:");
  }
  long Grown() const { return Read("VmHWM:") - start; }
};

// Argument 0: on a map page; 1: as a sped-up common event.
void BM_MixedLoop(benchmark::State& state) {
  RegisterSubsystemHooks();
  const EventCommandList list = Loop(MixedBody(), kPasses);
  for (auto _ : state) {
    state.PauseTiming();
    SetUpWorld();
    state.ResumeTiming();
    state.counters["frames"] = RunList(list, state.range(0) == 1);
  }
  state.counters["outcome"] = static_cast<double>(Outcome() % 1000000007u);
  state.SetItemsProcessed(state.iterations() * kPasses);
  ResetGameState();
}
BENCHMARK(BM_MixedLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The call alone: V7 = call(V1, V3) in a loop of kPasses, with the peak memory the frame grew.
void BM_CallInLoop(benchmark::State& state) {
  RegisterSubsystemHooks();
  const EventCommandList list = Loop({Command({210, 500000 + kCallee, 2 | (1 << 24), V(1), V(3), V(7)}, 1),
                                      Command({121, V(1), 1, 0, VarFlags(1, 0)}, 1)},
                                     kPasses);
  long grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetUpWorld();
    PeakMemory peak;
    state.ResumeTiming();
    state.counters["frames"] = RunList(list, state.range(0) == 1);
    state.PauseTiming();
    grown = peak.Grown();
    state.ResumeTiming();
  }
  state.counters["peakGrownKB"] = static_cast<double>(grown);
  state.SetItemsProcessed(state.iterations() * kPasses);
  ResetGameState();
}
BENCHMARK(BM_CallInLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The string set alone: S1 = "HP \v[1]/\v[4]" in a loop of kPasses.
void BM_StringSetWithCodes(benchmark::State& state) {
  RegisterSubsystemHooks();
  const EventCommandList list = Loop({Command({122, kText1, 0, 0}, 1, {"HP \\v[1]/\\v[4]"}),
                                      Command({121, V(1), 1, 0, VarFlags(1, 0)}, 1)},
                                     kPasses);
  for (auto _ : state) {
    state.PauseTiming();
    SetUpWorld();
    state.ResumeTiming();
    state.counters["frames"] = RunList(list, state.range(0) == 1);
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
  ResetGameState();
}
BENCHMARK(BM_StringSetWithCodes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#if BENCH_LUA
// The same loops in Lua 5.4: the variables, the database and the XY array as tables, the
// common event as a function.
constexpr const char* kLuaLoops = R"(
V = {} S = {} DB = {} XY = {}
local function callee(a, b) return a * 2 + b end
function reset()
  for n = 1, 19 do V[n] = 0 end
  for d = 0, 6 do DB[d] = 10 * d + 1 XY[d] = 0 end
  S[1] = ""
end
function mixed(passes)
  for i = 1, passes do
    V[2] = V[1] * 3
    V[3] = V[2] % 7
    V[4] = V[4] + V[3]
    if V[3] >= 4 then V[5] = V[5] + 1 else V[5] = V[5] - 1 end
    S[1] = "HP " .. V[1] .. "/" .. V[4]
    V[6] = DB[V[3]]
    XY[V[3]] = XY[V[3]] + V[1]
    V[7] = callee(V[1], V[3])
    V[1] = V[1] + 1
  end
end
function calls(passes)
  for i = 1, passes do
    V[7] = callee(V[1], V[3])
    V[1] = V[1] + 1
  end
end
function strings(passes)
  for i = 1, passes do
    S[1] = "HP " .. V[1] .. "/" .. V[4]
    V[1] = V[1] + 1
  end
end
function outcome()
  local sum = 0
  for n = 1, 7 do sum = sum * 31 + V[n] end
  for d = 0, 6 do sum = sum * 31 + XY[d] end
  return sum * 31 + #S[1]
end
)";

// Argument 0: the mixed loop; 1: the calls; 2: the string sets. The mixed loop's outcome
// is compared with the interpreter's (counter "agrees").
void BM_LoopsInLua(benchmark::State& state) {
  static const char* const kNames[] = {"mixed", "calls", "strings"};
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  if (luaL_dostring(lua, kLuaLoops) != LUA_OK) {
    state.SkipWithError("the chunk did not load");
    lua_close(lua);
    return;
  }
  auto call = [lua](const char* name, int passes) {
    lua_getglobal(lua, name);
    if (passes >= 0) lua_pushinteger(lua, passes);
    return lua_pcall(lua, passes >= 0 ? 1 : 0, passes >= 0 ? 0 : 1, 0) == LUA_OK;
  };
  for (auto _ : state) {
    state.PauseTiming();
    call("reset", -1);
    lua_pop(lua, 1);
    state.ResumeTiming();
    if (!call(kNames[state.range(0)], kPasses)) {
      state.SkipWithError("the loop failed");
      break;
    }
  }
  if (state.range(0) == 0) {
    call("outcome", -1);
    const uint64_t luaOutcome = static_cast<uint64_t>(lua_tointeger(lua, -1));
    lua_pop(lua, 1);
    RegisterSubsystemHooks();
    SetUpWorld();
    RunList(Loop(MixedBody(), kPasses), false);
    const uint64_t onPage = Outcome();
    SetUpWorld();
    RunList(Loop(MixedBody(), kPasses), true);
    const uint64_t spedUp = Outcome();
    ResetGameState();
    state.counters["agrees"] = luaOutcome == onPage && luaOutcome == spedUp ? 1 : 0;
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
  lua_close(lua);
}
BENCHMARK(BM_LoopsInLua)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
