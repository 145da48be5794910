// The string command through the command table on a string variable of 10,000 characters:
// set, append, cut the first and the last character, copy the first line, replace and
// the regular-expression replace. Items per second = commands per second.
#include <benchmark/benchmark.h>

#include <string>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/game_state_reset.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/event_interpreter.h"

namespace {

constexpr int32_t kTarget = 3000001;
constexpr int32_t kSource = 3000002;
constexpr size_t kLength = 10000;

std::string LongText() {
  std::string text = "first line\n";
  while (text.size() < kLength) text += "abcdefghij";
  text.resize(kLength);
  return text;
}

// Runs command 122 with the flags and strings given; `refill` puts the texts back every
// so often so that cutting and appending keep the variable near its size.
void RunStringCommand(benchmark::State& state, int32_t flags, std::vector<std::string> strings) {
  RegisterSubsystemHooks();
  ResetGameState();
  SceneNumber = 1;
  GameDataVersion = 360;
  const std::string text = LongText();
  LiveVariables.SetStringVariable(kTarget, text);
  LiveVariables.SetStringVariable(kSource, text);
  EventCommand command;
  command.args = {122, kTarget, flags, kSource};
  command.strings = std::move(strings);
  Game_EventInterpreter in;
  in.currentCommand = &command;
  const CommandHandler handler = FindCommandRow(122).handler;
  int64_t count = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(handler(in));
    if (++count % 4096 == 0) {
      state.PauseTiming();
      LiveVariables.SetStringVariable(kTarget, text);
      LiveVariables.SetStringVariable(kSource, text);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  ResetGameState();
}

void BM_StringSetFromVariable(benchmark::State& state) { RunStringCommand(state, 0x001, {}); }
void BM_StringAppendLiteral(benchmark::State& state) { RunStringCommand(state, 0x100, {"x"}); }
void BM_StringCutFirstCharacter(benchmark::State& state) { RunStringCommand(state, 0x401, {}); }
void BM_StringCutLastCharacter(benchmark::State& state) { RunStringCommand(state, 0x40101, {}); }
void BM_StringCopyFirstLine(benchmark::State& state) { RunStringCommand(state, 0x201, {}); }
void BM_StringReplace(benchmark::State& state) { RunStringCommand(state, 0x900, {"abc", "abc"}); }
void BM_StringRegexReplace(benchmark::State& state) { RunStringCommand(state, 0x40400, {"b+", "b"}); }

BENCHMARK(BM_StringSetFromVariable);
BENCHMARK(BM_StringAppendLiteral);
BENCHMARK(BM_StringCutFirstCharacter);
BENCHMARK(BM_StringCutLastCharacter);
BENCHMARK(BM_StringCopyFirstLine);
BENCHMARK(BM_StringReplace);
BENCHMARK(BM_StringRegexReplace);

}  // namespace
