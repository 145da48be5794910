// Expanding message texts: a typical message, and a text of a thousand codes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/game_state_reset.h"
#include "gamedata/variables.h"
#include "picture/picture_list.h"
#include "text/message_expansion.h"
#include "text/text_expand.h"
#include "text/window_requests.h"

namespace {

void SetUpWorld() {
  RegisterSubsystemHooks();
  ResetGameState();
  SceneNumber = 0;
  LiveVariables.variableSets.assign(10, std::vector<int32_t>(1000, 0));
  for (int i = 0; i < 1000; ++i) LiveVariables.variableSets[0][static_cast<size_t>(i)] = i * 37;
  LiveVariables.stringVariables = {"Alice", "\\c[3]Bob\\c[0]", "\\v[7] coins", "Carol"};
}

// 200 characters holding 10 codes.
std::string Message() {
  std::string text =
      "\\c[2]Alice\\c[0] found \\v[12] coins and \\s[2] near \\s[0]'s house.\n"
      "\\f[24]Big\\f[20] news: \\v[100] slimes left, \\s[3] is \\v[5] steps away.\n"
      "Hurry!";
  while (text.size() < 200) text += ' ';
  return text;
}

// 1000 codes: variables, strings that hold codes, colour codes.
std::string ThousandCodes() {
  std::string text;
  for (int i = 0; i < 250; ++i) {
    text += "\\v[" + std::to_string(i) + "] ";
    text += "\\s[" + std::to_string(1 + i % 2) + "] ";
    text += "\\c[" + std::to_string(i % 10) + "]x";
    text += "\\v[\\v[3]] ";
  }
  return text;
}

void BM_ExpandMessage(benchmark::State& state) {
  SetUpWorld();
  const std::string text = Message();
  for (auto _ : state) benchmark::DoNotOptimize(ExpandTextCodes(text, 1, 0, 0, false, GetPictureFileName));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpandMessage);

void BM_ExpandThousandCodes(benchmark::State& state) {
  SetUpWorld();
  const std::string text = ThousandCodes();
  for (auto _ : state) benchmark::DoNotOptimize(ExpandTextCodes(text, 1, 0, 0, false, GetPictureFileName));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpandThousandCodes)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// 8 MB of codes as the message command expands them (between system strings 26 and 27,
// the "@" line read), in the one frame the command runs: the frame's time.
void BM_ExpandMessageOfCodes8MB(benchmark::State& state) {
  SetUpWorld();
  const std::string unit = ThousandCodes();
  std::string text;
  while (text.size() < (size_t{8} << 20)) text += unit;
  const std::string prefix, suffix;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ExpandTextCodes(text, 1, 0, 0, false, GetPictureFileName, true, &prefix, &suffix, true));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpandMessageOfCodes8MB)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

namespace {

// The same 8 MB of codes as the message command hands them to the window now: the command
// does the first share, the window one share a frame until the text is whole.
// "worst_frame_ms" is the longest frame's expansion, "frames" their number.
void BM_ExpandMessageOfCodes8MBInFrames(benchmark::State& state) {
  SetUpWorld();
  const std::string unit = ThousandCodes();
  std::string text;
  while (text.size() < (size_t{8} << 20)) text += unit;
  double worst = 0;
  int frames = 0;
  for (auto _ : state) {
    MessageRequest rq;
    worst = 0;
    frames = 0;
    auto start = std::chrono::steady_clock::now();
    StartMessageExpansion(rq, text, 1, 0, 0, GetPictureFileName);
    for (;;) {
      worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      ++frames;
      if (!rq.Expanding) break;
      start = std::chrono::steady_clock::now();
      ContinueMessageExpansion(rq, GetPictureFileName);
    }
    benchmark::DoNotOptimize(rq.Text);
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = frames;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpandMessageOfCodes8MBInFrames)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
