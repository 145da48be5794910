// The player as a process against a bare SDL program (bench/bare) with the same window and
// renderer: start-up to the first presented frame and exit, and the cost of a presented
// village frame. Wall time is the benchmark's time; the counters give the process's CPU
// (all its threads) and its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Start-up to the first frame, the player against its anchor in one run: the bare program
// that opens the sound device and draws a picture (arg 3 above), the first frame any game
// with sound and an image needs. The two are run by turns; cpu_ms is the player's median,
// anchor_cpu_ms the bare program's, ratio the median of the runs' ratios.
void BM_StartUpAgainstSoundAndPicture(benchmark::State& state) {
  const std::string game = (Scratch() / "game").string();
  const std::string bmp = FlatPicture();
  std::vector<double> player, anchor, ratio;
  for (auto _ : state) {
    const ProcessCost ours = RunProcess({BENCH_PLAYER, game, "--frames", "1"});
    const ProcessCost bare = RunProcess({BENCH_BARE_WINDOW, bmp, "1", "sound"});
    if (!ours.ok || !bare.ok) {
      state.SkipWithError("the process failed");
      return;
    }
    state.SetIterationTime(ours.wallSeconds);
    player.push_back(1000.0 * ours.cpuSeconds);
    anchor.push_back(1000.0 * bare.cpuSeconds);
    ratio.push_back(bare.cpuSeconds > 0 ? ours.cpuSeconds / bare.cpuSeconds : 0);
  }
  state.counters["cpu_ms"] = Median(player);
  state.counters["anchor_cpu_ms"] = Median(anchor);
  state.counters["ratio"] = Median(ratio);
}
BENCHMARK(BM_StartUpAgainstSoundAndPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Start-up to the first frame of this build's player and of an earlier build's, side by side
// with the bare program: the environment's BENCH_PLAYER_BEFORE names the earlier player
// (another build folder's `player`), BENCH_GAME_BEFORE the demo it plays (its own build's
// demo; by default this build's). The four run by turns in each iteration: this player,
// the earlier one, the bare program with a cleared frame (window and renderer alone) and the
// bare program with sound and a picture (the anchor above). cpu_ms and peak_MiB are this
// player's medians, before_* the earlier one's, bare_* and anchor_* the bare program's;
// ratio and before_ratio are the medians of each run's CPU over the anchor's of the same
// iteration, bare_ratio and before_bare_ratio over the cleared frame's.
void BM_StartUpBeforeAndAfter(benchmark::State& state) {
  const char* before = std::getenv("BENCH_PLAYER_BEFORE");
  if (!before || !*before) {
    state.SkipWithError("BENCH_PLAYER_BEFORE names no earlier player");
    return;
  }
  const std::string game = (Scratch() / "game").string();
  // Each player writes its settings file into the game it plays: the earlier one gets a copy.
  const std::filesystem::path beforeGame = Scratch() / "game_before";
  if (!std::filesystem::exists(beforeGame)) {
    const char* source = std::getenv("BENCH_GAME_BEFORE");
    std::filesystem::copy(source && *source ? std::filesystem::path(source) : std::filesystem::path(BENCH_DEMO_GAME),
                          beforeGame, std::filesystem::copy_options::recursive);
  }
  const std::string bmp = FlatPicture();
  std::vector<double> cpu[4], peak[4], ratio[2], bareRatio[2];
  for (auto _ : state) {
    const ProcessCost runs[4] = {RunProcess({BENCH_PLAYER, game, "--frames", "1"}),
                                 RunProcess({before, beforeGame.string(), "--frames", "1"}),
                                 RunProcess({BENCH_BARE_WINDOW}),
                                 RunProcess({BENCH_BARE_WINDOW, bmp, "1", "sound"})};
    for (const ProcessCost& c : runs) {
      if (!c.ok) {
        state.SkipWithError("the process failed");
        return;
      }
    }
    state.SetIterationTime(runs[0].wallSeconds);
    for (int i = 0; i < 4; ++i) {
      cpu[i].push_back(1000.0 * runs[i].cpuSeconds);
      peak[i].push_back(runs[i].peakMiB);
    }
    for (int i = 0; i < 2; ++i) {
      ratio[i].push_back(runs[3].cpuSeconds > 0 ? runs[i].cpuSeconds / runs[3].cpuSeconds : 0);
      bareRatio[i].push_back(runs[2].cpuSeconds > 0 ? runs[i].cpuSeconds / runs[2].cpuSeconds : 0);
    }
  }
  const char* const names[4] = {"", "before_", "bare_", "anchor_"};
  for (int i = 0; i < 4; ++i) {
    state.counters[std::string(names[i]) + "cpu_ms"] = Median(cpu[i]);
    state.counters[std::string(names[i]) + "peak_MiB"] = Median(peak[i]);
  }
  state.counters["ratio"] = Median(ratio[0]);
  state.counters["before_ratio"] = Median(ratio[1]);
  state.counters["bare_ratio"] = Median(bareRatio[0]);
  state.counters["before_bare_ratio"] = Median(bareRatio[1]);
}
BENCHMARK(BM_StartUpBeforeAndAfter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The CPU of `extra` more presented frames in the village (the player) or of the same
// picture drawn straight to the window (the bare program: arg 1 as fast as it can, arg 2 at
// the player's 60 frames a second, arg 3 at 60 frames a second with the software rasteriser
// drawing on the calling thread, as the player has it), per frame: the difference of a
// long and a short run, so that start-up drops out. fps: the frames shown a second over the
// extra frames (60 for a paced run that keeps its rate).
void BM_PresentedVillageFrame(benchmark::State& state) {
  const std::filesystem::path f = Scratch();
  const std::string game = (f / "game").string();
  const std::string keys = (f / "village.keys").string();
  const std::string bmp = FlatPicture();
  constexpr int kSettle = 90;
  constexpr int kExtra = 120;
  std::vector<ProcessCost> runs;
  double perFrameCpu = 0;
  double extraWall = 0;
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
    extraWall += longRun.wallSeconds - shortRun.wallSeconds;
    ++samples;
    runs.push_back(longRun);
  }
  Report(state, runs);
  state.counters["cpu_ms"] = samples ? 1000.0 * perFrameCpu / samples : 0;
  state.counters["fps"] = extraWall > 0 ? kExtra * samples / extraWall : 0;
}
BENCHMARK(BM_PresentedVillageFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// An X server of its own for the full-screen frames: Xvfb with one screen of w x h, on a
// display number it picks itself. The off-screen video driver cannot stand in: its window
// keeps the buffer of the size it was made with, so a window grown to the monitor's size
// draws into a 640 x 480 buffer.
class VirtualScreen {
 public:
  VirtualScreen(int w, int h) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      pid_ = 0;
      ::close(fds[0]);
      return;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualScreen() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;
  // ":N", empty when the server did not start.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// The demo set to start in the scaled full screen (the settings file's window mode 0), with
// the keys that start a new game in the village.
const std::filesystem::path& FullScreenGame() {
  static const std::filesystem::path game = [] {
    const std::filesystem::path g = Scratch() / "full_screen_game";
    std::filesystem::copy(BENCH_DEMO_GAME, g, std::filesystem::copy_options::recursive);
    std::ofstream(g / "Game.ini") << "[DEFAULT]\nStart=0\nSoftModeFlag=0\nWindowModeFlag=0\nSEandBGM=3\n";
    return g;
  }();
  return game;
}

// The village in the scaled full screen of a w x h monitor (arg 0 x arg 1, on an X server
// of that size) against the bare program presenting the same scaled frame (the 640 x 480
// picture stretched into the monitor between black bars, at 60 frames a second). Each
// iteration runs both, by turns, each as a short and a long run: their difference over the
// extra frames gives the CPU of a frame without start-up. cpu_ms is the player's median,
// anchor_cpu_ms the bare program's, ratio the median of the iterations' ratios; fps the
// frames the player showed a second over the extra frames (60 when it keeps up),
// anchor_fps the bare program's over the same number of frames: where both fall short of
// 60 by the same amount, drawing the monitor-sized frame is what keeps them there, not the
// player's pacing. back_anchor_cpu_ms and back_ratio: the bare program drawing its picture
// into a back-screen texture of the game's size first and stretching that texture, the path
// a game that draws its frame before the stretch takes. Arg 2: the software rasteriser's
// drawing threads for both (LP_NUM_THREADS; 0 as the player sets it, 8 as the driver would
// choose here).
void BM_FullScreenFrame(benchmark::State& state) {
  const VirtualScreen screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (screen.Display().empty()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const std::string game = FullScreenGame().string();
  const std::string keys = (Scratch() / "village.keys").string();
  const std::string bmp = FlatPicture();
  const std::vector<std::string> env = {"DISPLAY=" + screen.Display(), "SDL_VIDEODRIVER=x11",
                                        "LP_NUM_THREADS=" + std::to_string(state.range(2))};
  constexpr int kSettle = 70;
  constexpr int kExtra = 120;
  std::vector<double> player, anchor, ratio, fps, anchorFps, backAnchor, backRatio;
  for (auto _ : state) {
    const ProcessCost shortRun = RunProcess({BENCH_PLAYER, game, "--keys", keys, "--frames", std::to_string(kSettle)}, env);
    const ProcessCost bareShort = RunProcess({BENCH_BARE_WINDOW, bmp, "1", "full"}, env);
    const ProcessCost longRun =
        RunProcess({BENCH_PLAYER, game, "--keys", keys, "--frames", std::to_string(kSettle + kExtra)}, env);
    const ProcessCost bareLong = RunProcess({BENCH_BARE_WINDOW, bmp, std::to_string(1 + kExtra), "full"}, env);
    const ProcessCost backShort = RunProcess({BENCH_BARE_WINDOW, bmp, "1", "full-back"}, env);
    const ProcessCost backLong = RunProcess({BENCH_BARE_WINDOW, bmp, std::to_string(1 + kExtra), "full-back"}, env);
    if (!shortRun.ok || !longRun.ok || !bareShort.ok || !bareLong.ok || !backShort.ok || !backLong.ok) {
      state.SkipWithError("the process failed");
      return;
    }
    const double frameWall = (longRun.wallSeconds - shortRun.wallSeconds) / kExtra;
    const double bareFrameWall = (bareLong.wallSeconds - bareShort.wallSeconds) / kExtra;
    const double ours = (longRun.cpuSeconds - shortRun.cpuSeconds) / kExtra;
    const double bare = (bareLong.cpuSeconds - bareShort.cpuSeconds) / kExtra;
    const double bareBack = (backLong.cpuSeconds - backShort.cpuSeconds) / kExtra;
    state.SetIterationTime(frameWall);
    player.push_back(1000.0 * ours);
    anchor.push_back(1000.0 * bare);
    ratio.push_back(bare > 0 ? ours / bare : 0);
    backAnchor.push_back(1000.0 * bareBack);
    backRatio.push_back(bareBack > 0 ? ours / bareBack : 0);
    fps.push_back(frameWall > 0 ? 1.0 / frameWall : 0);
    anchorFps.push_back(bareFrameWall > 0 ? 1.0 / bareFrameWall : 0);
  }
  state.counters["cpu_ms"] = Median(player);
  state.counters["anchor_cpu_ms"] = Median(anchor);
  state.counters["ratio"] = Median(ratio);
  state.counters["fps"] = Median(fps);
  state.counters["anchor_fps"] = Median(anchorFps);
  state.counters["back_anchor_cpu_ms"] = Median(backAnchor);
  state.counters["back_ratio"] = Median(backRatio);
}
BENCHMARK(BM_FullScreenFrame)
    ->Args({1280, 1024, 0})
    ->Args({1920, 1080, 0})
    ->Args({1280, 1024, 8})
    ->Args({1920, 1080, 8})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
