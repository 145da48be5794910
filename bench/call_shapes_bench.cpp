// Common-event calls by the shape of the callee: pure arithmetic, a two-way condition, a
// short counted loop, a database read and an XY-array add, a string set with variable
// codes, a chain of three calls, a call whose callee a variable names, a wait of 0 frames
// and a debug-text line. Each shape runs alone (V7 = call(V1, V3) in a loop) and inside the
// mixed loop of mixed_loop_bench.cpp, on a map page and as a sped-up common event. The
// anchors: the same loops in Lua 5.4 in this process, and run by the lua5.4 program (a
// separate process that times its own loop). Items per second = loop passes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#if BENCH_LUA
#include <lua.hpp>
#endif

#include "app/subsystem_hooks.h"
#include "call_loops.h"
#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"
#include "gamedata/variables.h"

namespace {

using namespace callloops;

constexpr int32_t kCalleeVariable = 8;  // V8 names the callee of the call by variable

enum Shape { kArithmetic, kCondition, kLoop, kCells, kStringSet, kChain, kByVariable, kWait0, kDebugLine, kShapes };
const char* const kShapeNames[] = {"arithmetic", "condition", "loop",  "cells",    "stringset",
                                   "chain",      "byvariable", "wait0", "debugline"};
// The common event each shape calls (the chain's first link calls the next two).
constexpr int kCalleeOf[] = {2, 3, 4, 5, 6, 7, 2, 10, 11};
constexpr int kCommonEvents = 12;

// self2 = self0 * 2 + self1
EventCommandList Arithmetic() {
  return {Command({121, kSelf + 2, kSelf, 2, VarFlags(0, 2)}, 0),
          Command({121, kSelf + 2, kSelf + 1, 0, VarFlags(1, 0)}, 0)};
}

EventCommandList Callee(int c) {
  EventCommandList list;
  switch (c) {
    case 2: list = Arithmetic(); break;
    case 3:  // self2 = |self0 - self1|
      list = {Command({111, 1, kSelf, kSelf + 1, 1}, 0),          Command({401, 1}, 0),
              Command({121, kSelf + 2, kSelf, kSelf + 1, VarFlags(0, 1)}, 1), Command({420, 0}, 0),
              Command({121, kSelf + 2, kSelf + 1, kSelf, VarFlags(0, 1)}, 1), Command({499}, 0)};
      break;
    case 4:  // self2 = 3 * self0 + self1, the product by a loop
      list = {Command({121, kSelf + 2, 0, 0, VarFlags(0, 0)}, 0), Command({179, 3}, 0),
              Command({121, kSelf + 2, kSelf, 0, VarFlags(1, 0)}, 1), Command({498}, 0),
              Command({121, kSelf + 2, kSelf + 1, 0, VarFlags(1, 0)}, 0)};
      break;
    case 5:  // XY[1][self1][0] += self0; self2 = DB[1][self1][0] + self0
      list = {Command({255, kXyArray, kSelf + 1, 0, (3 << 8) | (1 << 4), kSelf}, 0),
              Command({250, kDbType, kSelf + 1, 0, (2 << 8) | (1 << 12), kSelf + 2}, 0),
              Command({121, kSelf + 2, kSelf, 0, VarFlags(1, 0)}, 0)};
      break;
    case 6:  // S1 = "HP <V1>/<V4>"; self2 = self0 + self1
      list = {Command({122, kText1, 0, 0}, 0, {"HP \\v[1]/\\v[4]"}),
              Command({121, kSelf + 2, kSelf, kSelf + 1, VarFlags(0, 0)}, 0)};
      break;
    case 7:
    case 8: list = {CallOf(500000 + c + 1, kSelf, kSelf + 1, kSelf + 2, 0)}; break;
    case 9: list = Arithmetic(); break;
    case 10:
      list = Arithmetic();
      list.push_back(Command({180, 0}, 0));  // a wait of 0 frames
      break;
    case 11:
      list = Arithmetic();
      list.push_back(Command({106}, 0, {"self2 = \\cself[2]"}));  // a debug-text line
      break;
    default: break;
  }
  list.push_back(End());
  return list;
}

// The call of a shape: V7 = call(V1, V3).
EventCommand ShapeCall(int shape) {
  const int32_t callee = shape == kByVariable ? V(kCalleeVariable) : 500000 + kCalleeOf[shape];
  return CallOf(callee, V(1), V(3), V(7), 1);
}

// The mixed loop's body with the call of `shape`.
EventCommandList MixedBody(int shape) { return callloops::MixedBody(ShapeCall(shape)); }
// The call alone: V3 = V1 mod 7 keeps the database and XY rows in range.
EventCommandList CallBody(int shape) {
  return {Command({121, V(3), V(1), 7, VarFlags(0, 4)}, 1), ShapeCall(shape),
          Command({121, V(1), 1, 0, VarFlags(1, 0)}, 1)};
}

// The world of the loops with the shapes' callees (each returns its self variable 2).
void SetUpWorld() {
  SetUpCells(kCommonEvents);
  LiveVariables.SetVariable(V(kCalleeVariable), 500000 + kCalleeOf[kArithmetic]);
  for (int c = 2; c < kCommonEvents; ++c) {
    GameCommonEvents.events[static_cast<size_t>(c)].commands = Callee(c);
    GameCommonEvents.events[static_cast<size_t>(c)].returnVariable = 2;
  }
}

// Argument 0: the shape; 1: 0 on a map page, 1 as a sped-up common event; 2: 0 the call
// alone, 1 in the mixed loop.
void BM_CallShape(benchmark::State& state) {
  RegisterSubsystemHooks();
  const int shape = static_cast<int>(state.range(0));
  const EventCommandList list = Loop(state.range(2) == 1 ? MixedBody(shape) : CallBody(shape));
  for (auto _ : state) {
    state.PauseTiming();
    SetUpWorld();
    state.ResumeTiming();
    state.counters["frames"] = RunList(list, state.range(1) == 1);
  }
  state.counters["outcome"] = static_cast<double>(Outcome() % 1000000007u);
  state.SetItemsProcessed(state.iterations() * kPasses);
  state.SetLabel(kShapeNames[shape]);
  ResetGameState();
}
void ShapeArguments(benchmark::internal::Benchmark* b) {
  for (int mixed = 0; mixed <= 1; ++mixed)
    for (int shape = 0; shape < kShapes; ++shape)
      for (int place = 0; place <= 1; ++place) b->Args({shape, place, mixed});
}
BENCHMARK(BM_CallShape)->Apply(ShapeArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

#if BENCH_LUA
// The same loops in Lua 5.4: the variables, the database and the XY array as tables, the
// common events as functions (F by number, for the call by variable). main(shape, mixed,
// passes) runs one loop.
constexpr const char* kLuaLoops = R"(
V = {} S = {} DB = {} XY = {} F = {}
local function arithmetic(a, b) return a * 2 + b end
local function condition(a, b) if a >= b then return a - b else return b - a end end
local function loop(a, b) local r = 0 for i = 1, 3 do r = r + a end return r + b end
local function cells(a, b) XY[b] = XY[b] + a return DB[b] + a end
local function stringset(a, b) S[1] = "HP " .. V[1] .. "/" .. V[4] return a + b end
local function link3(a, b) return a * 2 + b end
local function link2(a, b) return link3(a, b) end
local function chain(a, b) return link2(a, b) end
F[500002] = arithmetic
local shapes = {arithmetic, condition, loop, cells, stringset, chain,
  function(a, b) return F[V[8]](a, b) end, arithmetic, arithmetic}
function reset()
  for n = 1, 19 do V[n] = 0 end
  V[8] = 500002
  for d = 0, 6 do DB[d] = 10 * d + 1 XY[d] = 0 end
  S[1] = ""
end
function run(shape, mixed, passes)
  local callee = shapes[shape + 1]
  if shape == 6 then
    if mixed == 1 then
      for i = 1, passes do
        V[2] = V[1] * 3 V[3] = V[2] % 7 V[4] = V[4] + V[3]
        if V[3] >= 4 then V[5] = V[5] + 1 else V[5] = V[5] - 1 end
        S[1] = "HP " .. V[1] .. "/" .. V[4]
        V[6] = DB[V[3]]
        XY[V[3]] = XY[V[3]] + V[1]
        V[7] = F[V[8]](V[1], V[3])
        V[1] = V[1] + 1
      end
    else
      for i = 1, passes do V[3] = V[1] % 7 V[7] = F[V[8]](V[1], V[3]) V[1] = V[1] + 1 end
    end
    return
  end
  if mixed == 1 then
    for i = 1, passes do
      V[2] = V[1] * 3 V[3] = V[2] % 7 V[4] = V[4] + V[3]
      if V[3] >= 4 then V[5] = V[5] + 1 else V[5] = V[5] - 1 end
      S[1] = "HP " .. V[1] .. "/" .. V[4]
      V[6] = DB[V[3]]
      XY[V[3]] = XY[V[3]] + V[1]
      V[7] = callee(V[1], V[3])
      V[1] = V[1] + 1
    end
  else
    for i = 1, passes do V[3] = V[1] % 7 V[7] = callee(V[1], V[3]) V[1] = V[1] + 1 end
  end
end
function outcome()
  local sum = 0
  for n = 1, 7 do sum = sum * 31 + V[n] end
  for d = 0, 6 do sum = sum * 31 + XY[d] end
  return sum * 31 + #S[1]
end
)";

// The lua5.4 program's part: the loop run `runs` times, the best time printed in seconds.
constexpr const char* kLuaProgramMain = R"(
local shape, mixed, passes, runs = tonumber(arg[1]), tonumber(arg[2]), tonumber(arg[3]), tonumber(arg[4])
local best = math.huge
for r = 1, runs do
  reset()
  local t = os.clock()
  run(shape, mixed, passes)
  t = os.clock() - t
  if t < best then best = t end
end
print(string.format("%.9f %d", best, outcome()))
)";

// Arguments as BM_CallShape's, without the place: the in-process Lua 5.4. The counter
// "agrees" compares its outcome with the interpreter's on a map page and as a sped-up event.
void BM_CallShapeInProcessLua(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const int mixed = static_cast<int>(state.range(1));
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  if (luaL_dostring(lua, kLuaLoops) != LUA_OK) {
    state.SkipWithError("the chunk did not load");
    lua_close(lua);
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    lua_getglobal(lua, "reset");
    lua_pcall(lua, 0, 0, 0);
    state.ResumeTiming();
    lua_getglobal(lua, "run");
    lua_pushinteger(lua, shape);
    lua_pushinteger(lua, mixed);
    lua_pushinteger(lua, kPasses);
    if (lua_pcall(lua, 3, 0, 0) != LUA_OK) {
      state.SkipWithError("the loop failed");
      break;
    }
  }
  lua_getglobal(lua, "outcome");
  lua_pcall(lua, 0, 1, 0);
  const uint64_t luaOutcome = static_cast<uint64_t>(lua_tointeger(lua, -1));
  lua_close(lua);
  RegisterSubsystemHooks();
  const EventCommandList list = Loop(mixed == 1 ? MixedBody(shape) : CallBody(shape));
  SetUpWorld();
  RunList(list, false);
  const uint64_t onPage = Outcome();
  SetUpWorld();
  RunList(list, true);
  const uint64_t spedUp = Outcome();
  ResetGameState();
  state.counters["agrees"] = luaOutcome == onPage && luaOutcome == spedUp ? 1 : 0;
  state.SetItemsProcessed(state.iterations() * kPasses);
  state.SetLabel(kShapeNames[shape]);
}
void LuaArguments(benchmark::internal::Benchmark* b) {
  for (int mixed = 0; mixed <= 1; ++mixed)
    for (int shape = 0; shape < kShapes; ++shape) b->Args({shape, mixed});
}
BENCHMARK(BM_CallShapeInProcessLua)->Apply(LuaArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lua5.4 program as users run it: a separate process that times its own loop (the best
// of five runs); the time reported is that loop's. Skipped where the program is missing.
void BM_CallShapeLuaProgram(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const int mixed = static_cast<int>(state.range(1));
  const std::filesystem::path script = std::filesystem::temp_directory_path() / "call_shapes_bench.lua";
  {
    std::ofstream out(script);
    out << kLuaLoops << kLuaProgramMain;
  }
  const std::string command = "lua5.4 " + script.string() + " " + std::to_string(shape) + " " + std::to_string(mixed) +
                              " " + std::to_string(kPasses) + " 5 2>/dev/null";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (pipe) {
      char text[128] = {};
      if (std::fgets(text, sizeof text, pipe)) std::sscanf(text, "%lf", &seconds);
      pclose(pipe);
    }
    if (seconds <= 0) {
      state.SkipWithError("the lua5.4 program did not run");
      break;
    }
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove(script);
  state.SetItemsProcessed(state.iterations() * kPasses);
  state.SetLabel(kShapeNames[shape]);
}
BENCHMARK(BM_CallShapeLuaProgram)->Apply(LuaArguments)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
#endif

}  // namespace
