// The player as a process against a bare SDL program (bench/bare) with the same window and
// renderer: start-up to the first presented frame and exit, and the cost of a presented
// village frame. Wall time is the benchmark's time; the counters give the process's CPU
// (all its threads) and its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProcessCost {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double peakMiB = 0;
  bool ok = false;
};

// `extraEnv`: NAME=VALUE entries added to this process's environment for the child.
ProcessCost RunProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::vector<std::string> envStrings(extraEnv);
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ProcessCost cost;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return cost;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return cost;
  cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  cost.peakMiB = double(usage.ru_maxrss) / 1024.0;
  cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return cost;
}

// A copy of the demo game the player may write into (its settings file), and the keys that
// start a new game in the village.
// Removed with everything in it when the benchmarks end.
struct ScratchFolder {
  std::filesystem::path path;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::filesystem::path& Scratch() {
  static const ScratchFolder folder = [] {
    // A folder of this run's own, so that runs side by side do not remove each other's game.
    std::string pattern = (std::filesystem::temp_directory_path() / "process_bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::filesystem::path f = pattern;
    std::filesystem::copy(BENCH_DEMO_GAME, f / "game", std::filesystem::copy_options::recursive);
    std::ofstream(f / "village.keys") << "20\n2 RETURN\n40\n";
    return ScratchFolder{f};
  }();
  return folder.path;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// peak_MiB: the largest peak resident memory of the runs; peak_median_MiB: their median.
void Report(benchmark::State& state, const std::vector<ProcessCost>& runs) {
  double cpu = 0, peak = 0;
  std::vector<double> peaks;
  for (const ProcessCost& c : runs) {
    cpu += c.cpuSeconds;
    if (c.peakMiB > peak) peak = c.peakMiB;
    peaks.push_back(c.peakMiB);
  }
  state.counters["cpu_ms"] = runs.empty() ? 0 : 1000.0 * cpu / double(runs.size());
  state.counters["peak_MiB"] = peak;
  state.counters["peak_median_MiB"] = Median(peaks);
}

// A 640x480 picture for the bare program: the cost of drawing it does not depend on what it
// shows.
std::string FlatPicture() {
  const std::string bmp = (Scratch() / "flat.bmp").string();
  if (!std::filesystem::exists(bmp)) {
    std::ofstream out(bmp, std::ios::binary);
    const uint32_t rowBytes = 640 * 3, size = 54 + rowBytes * 480;
    const uint8_t header[54] = {'B', 'M', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), 0, 0, 0, 0, 0,
                                54, 0, 0, 0, 40, 0, 0, 0, 0x80, 2, 0, 0, 0xE0, 1, 0, 0, 1, 0, 24, 0};
    out.write(reinterpret_cast<const char*>(header), 54);
    std::vector<char> row(rowBytes);
    for (uint32_t x = 0; x < rowBytes; ++x) row[x] = char(x * 7);
    for (int y = 0; y < 480; ++y) out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return bmp;
}

// Arg 0: the player on the demo, one frame; arg 1: the bare program, one cleared frame;
// arg 2: the bare program, one frame with a picture drawn (the first textured draw has the
// software rasteriser compile its texturing code, which maps about 10 MB more of the
// compiler library: the floor of any first frame that shows an image); arg 3: the same with
// the default sound device and a context open (the sound library sets up all its voices at
// once, about 8 MB: the floor of a game that plays sound from its first frame).
void BM_StartUpToFirstFrame(benchmark::State& state) {
  const std::string game = (Scratch() / "game").string();
  const std::string bmp = FlatPicture();
  std::vector<ProcessCost> runs;
  for (auto _ : state) {
    const ProcessCost c = state.range(0) == 0   ? RunProcess({BENCH_PLAYER, game, "--frames", "1"})
                          : state.range(0) == 1 ? RunProcess({BENCH_BARE_WINDOW})
                          : state.range(0) == 2 ? RunProcess({BENCH_BARE_WINDOW, bmp, "1"})
                                                : RunProcess({BENCH_BARE_WINDOW, bmp, "1", "sound"});
    if (!c.ok) {
      state.SkipWithError("the process failed");
      return;
    }
    state.SetIterationTime(c.wallSeconds);
    runs.push_back(c);
  }
  Report(state, runs);
}
BENCHMARK(BM_StartUpToFirstFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The CPU of `extra` more presented frames in the village (the player) or of the same
// picture drawn straight to the window (the bare program: arg 1 as fast as it can, arg 2 at
// the player's 60 frames a second, arg 3 at 60 frames a second with the software rasteriser
// drawing on the calling thread, as the player has it), per frame: the difference of a
// long and a short run, so that start-up drops out.
void BM_PresentedVillageFrame(benchmark::State& state) {
  const std::filesystem::path f = Scratch();
  const std::string game = (f / "game").string();
  const std::string keys = (f / "village.keys").string();
  const std::string bmp = FlatPicture();
  constexpr int kSettle = 90;
  constexpr int kExtra = 120;
  std::vector<ProcessCost> runs;
  double perFrameCpu = 0;
  int samples = 0;
  for (auto _ : state) {
    ProcessCost shortRun, longRun;
    if (state.range(0) == 0) {
      shortRun = RunProcess({BENCH_PLAYER, game, "--keys", keys, "--frames", std::to_string(kSettle)});
      longRun = RunProcess({BENCH_PLAYER, game, "--keys", keys, "--frames", std::to_string(kSettle + kExtra)});
    } else {
      // Arg 2: at the player's 60 frames a second, waiting between frames as the player does.
      const char* pace = state.range(0) >= 2 ? "paced" : "flat";
      std::vector<std::string> env;
      if (state.range(0) == 3) env.push_back("LP_NUM_THREADS=0");
      shortRun = RunProcess({BENCH_BARE_WINDOW, bmp, "1", pace}, env);
      longRun = RunProcess({BENCH_BARE_WINDOW, bmp, std::to_string(1 + kExtra), pace}, env);
    }
    if (!shortRun.ok || !longRun.ok) {
      state.SkipWithError("the process failed");
      return;
    }
    state.SetIterationTime((longRun.wallSeconds - shortRun.wallSeconds) / kExtra);
    perFrameCpu += (longRun.cpuSeconds - shortRun.cpuSeconds) / kExtra;
    ++samples;
    runs.push_back(longRun);
  }
  Report(state, runs);
  state.counters["cpu_ms"] = samples ? 1000.0 * perFrameCpu / samples : 0;
}
BENCHMARK(BM_PresentedVillageFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
