// The string command through the command table on a string variable of 10,000 characters:
// set, append, cut the first and the last character, copy the first line, replace and
// the regular-expression replace. Items per second = commands per second.
// Then the frames the large inputs stall: the replace and the erase of "the" in 1 MB and
// 8 MB of words, and the read of an 8 MB text file (plain, or nothing but codes). Their
// "worst_frame_ms" is the longest single call of the command in this thread's CPU time (the
// work done in the frame, whatever else the machine runs), "worst_frame_wall_ms" the same in
// wall-clock time, "frames" the calls it took (a frame waits 1 ms before the next call).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <time.h>
#include <unistd.h>

#include "app/subsystem_hooks.h"
#include "bench_inputs.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/event_interpreter.h"

namespace {

using benchinputs::Words;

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

// ---- Large inputs, as the frames they take -------------------------------------------------

constexpr size_t kMiB = size_t{1} << 20;

double WallMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The longest frame of a run, in CPU time and in wall-clock time, and the frames taken.
struct Frames {
  double worst = 0;
  double worstWall = 0;
  int64_t count = 0;

  void Report(benchmark::State& state) const {
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_frame_wall_ms"] = worstWall;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
  }
};

void StartGame() {
  RegisterSubsystemHooks();
  ResetGameState();
  SceneNumber = 1;
  GameDataVersion = 360;
}

// Runs the command until it is done (the handler answers true), one call a frame.
void RunToTheEnd(benchmark::State& state, EventCommand& command, Frames& frames) {
  Game_EventInterpreter in;
  in.currentCommand = &command;
  const CommandHandler handler = FindCommandRow(command.args[0]).handler;
  for (bool done = false; !done;) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMs();
    done = handler(in);
    frames.worst = std::max(frames.worst, ThreadCpuMs() - cpuStart);
    frames.worstWall = std::max(frames.worstWall, WallMs(start));
    ++frames.count;
    if (!done) {
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      state.ResumeTiming();
    }
  }
}

// Replaces "the" by "THE" (range(1) = 0) or erases it (1) in range(0) MB of words.
void BM_StringReplaceInWords(benchmark::State& state) {
  StartGame();
  const std::string text = Words(static_cast<size_t>(state.range(0)) * kMiB);
  const bool erase = state.range(1) == 1;
  EventCommand command;
  command.args = {122, kTarget, erase ? 0x800 : 0x900, 0};
  command.strings = erase ? std::vector<std::string>{"the"} : std::vector<std::string>{"the", "THE"};
  Frames frames;
  for (auto _ : state) {
    state.PauseTiming();
    LiveVariables.SetStringVariable(kTarget, text);
    state.ResumeTiming();
    RunToTheEnd(state, command, frames);
  }
  const std::string result = GetStringVariable(kTarget);
  if (result.find("the ") != std::string::npos || result.size() < text.size() / 2)
    state.SkipWithError("not every \"the\" went");
  frames.Report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  ResetGameState();
}
BENCHMARK(BM_StringReplaceInWords)
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Reads an 8 MB text file into a string variable: range(0) = 0 plain words, 1 nothing but
// codes to expand.
void BM_StringReadLargeFile(benchmark::State& state) {
  StartGame();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench-string-read-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  GameFolder = folder.string() + "/";
  const size_t bytes = 8 * kMiB;
  std::string body;
  if (state.range(0) == 1) {
    while (body.size() < bytes) body += "\\v[1]\\v[2]\\s[2]\\v[3]\\c[2]\\v[5]\\v[6]\\v[7]\\c[0]\\v[9]\r\n";
  } else {
    body = Words(bytes);
  }
  std::ofstream(folder / "big.txt", std::ios::binary) << body;
  EventCommand command;
  command.args = {122, kTarget, 0x500, 0, 1};
  command.strings = {"big.txt"};
  Frames frames;
  for (auto _ : state) {
    state.PauseTiming();
    LiveVariables.SetStringVariable(kTarget, std::string());
    state.ResumeTiming();
    RunToTheEnd(state, command, frames);
  }
  if (GetStringVariable(kTarget).size() < bytes / 8) state.SkipWithError("the file was not read");
  frames.Report(state);
  ResetGameState();
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_StringReadLargeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
