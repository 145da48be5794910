// The worst frame of a running game, as the game itself measures it: the Release player,
// run as a process on a tiny game (bench/games/running_game.json, built by gamebuild) with
// the large input of one case, headless and paced at 60 frames a second as a real game is.
//
// The game times its own frames: common event 0, parallel, reads the clock every game can
// read (system variable 29, the play clock's whole seconds, times 1000, plus system
// variable 30, the milliseconds into the second) once a frame and, while the case's window
// is open, keeps each gap between two frames. Common event 0 runs before the case's own
// common event, so a stall made by the case lands between two readings and is counted whole,
// however long. The case (variable 10, given with --variable) waits 90 frames (until the
// frame rate the pacing measures is steady), makes what it needs (reads the words, fills the
// XY arrays) and waits 90 frames more, opens the window, runs its step and waits 30 frames
// (150 for the movie); then the game writes "marks check : gaps" into result.txt with the
// string command and ends itself. A mark is the window's frame a step ran in.
//
// Counters, each the median of three runs of the player: worst_frame_ms (the longest gap
// in the window; also the benchmark's time), worst_after_step (how many frames after the
// first step's frame it came; negative before it), median_frame_ms, the case's own step frames
// (step_ms: the frame of the replace, erase, first save, movie load or CSV read; save1_ms ..
// save3_ms the three saves a frame apart, the third with a value read back from the slot;
// step_frames: the frames a read that waits over frames spans), the case's check
// (done_ok: the text was replaced, erased or read; read_back_ok: the value read back is the
// one saved; movie_length_ms: 0 or -1 when the movie was refused), reports (error reports on stderr), peak_MiB (the player's peak
// memory) and run_s (the process's wall time).
//
// The inputs are written at run time into /dev/shm when there is one (never committed):
// 1 and 8 MiB of English words (replace "the" by "THE", erase "the"), 8 MiB of plain words and
// 8 MiB of nothing but text codes read into a string variable, 1,000 XY arrays of 64 x 64
// filled by the game's own commands (16.6 MB in the save; the first save of the process with
// no save file present, and three saves of slot 1 a frame apart after a save of slot 2), a
// Motion-JPEG movie of 2048 x 1152 noise frames shown as a picture, and a CSV file with one
// field of 60 MB (a cell, or an entry's data name) read by the database CSV command.
//
// Run it (Release build; the player and gamebuild are built with it):
//   build-rel/player_bench --benchmark_filter=RunningGame
// RUNNING_GAME_PLAYER=<player> runs another build of the player (an earlier commit's, for the
// figures before a change); RUNNING_GAME_KEEP=1 keeps the game folders, with each case's
// player.log, in the scratch folder. A run that has not ended after 10 minutes is stopped
// and its case reports it.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/hostile_media.h"
#include "bench_inputs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchinputs::NoiseJpeg;
using benchinputs::Words;
using testsupport::Bytes;

constexpr size_t kMiB = size_t{1} << 20;
constexpr auto kRunLimit = std::chrono::minutes(10);
constexpr int kRuns = 3;

// ---- Inputs ---------------------------------------------------------------------------------

// Nothing but text codes to expand, up to `bytes`.
std::string Codes(size_t bytes) {
  static const std::string kLine = "\\v[1]\\v[2]\\s[2]\\v[3]\\c[2]\\v[5]\\v[6]\\v[7]\\c[0]\\v[9]\r\n";
  std::string text;
  text.reserve(bytes + kLine.size());
  while (text.size() < bytes) text += kLine;
  text.resize(bytes);
  return text;
}

bool WriteFile(const fs::path& path, const void* data, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return out.good();
}
bool WriteText(const fs::path& path, const std::string& text) { return WriteFile(path, text.data(), text.size()); }

// ---- The player as a process ----------------------------------------------------------------

struct Run {
  bool ended = false;   // exited by itself with status 0
  bool timedOut = false;
  double wallSeconds = 0;
  double peakMiB = 0;
};

// The process's peak resident memory so far (VmHWM), in MiB; 0 once it has ended. The
// rusage of a spawned child would start from this process's own peak.
double PeakMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The player this benchmark runs.
std::string PlayerPath() {
  const char* other = std::getenv("RUNNING_GAME_PLAYER");
  return other != nullptr && *other != '\0' ? other : BENCH_PLAYER;
}

// Runs the player on `game` with the case's variable, stdout and stderr into player.log.
Run RunPlayer(const fs::path& game, int caseNumber) {
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"};
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER" && name != "ALSOFT_DRIVERS") env.push_back(entry);
  }
  const std::vector<std::string> args = {PlayerPath(), game.string(), "--hidden", "--seed", "1", "--frames", "5000",
                                         "--variable", "2000010=" + std::to_string(caseNumber)};
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string log = (game / "player.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  for (;;) {
    run.peakMiB = std::max(run.peakMiB, PeakMiB(pid));
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return run;
    if (std::chrono::steady_clock::now() - start > kRunLimit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ended = !run.timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// What the game handed out: "m0 m1 m2 check : g0 g1 ...", the marks (the window's frames
// the steps ran in, 0 for none), a value the case checks its work by, and the gaps between
// the window's frames in milliseconds.
struct Window {
  std::vector<int> marks;
  int check = 0;
  std::vector<int> gaps;
  bool Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    std::istringstream m(text.substr(0, colon)), g(text.substr(colon + 1));
    for (int v; m >> v;) marks.push_back(v);
    for (int v; g >> v;) gaps.push_back(v);
    if (marks.size() != 4 || gaps.empty()) return false;
    check = marks.back();
    marks.pop_back();
    return true;
  }
  int Gap(size_t mark) const {
    const int at = mark < marks.size() ? marks[mark] : -1;
    return at >= 0 && at < static_cast<int>(gaps.size()) ? gaps[static_cast<size_t>(at)] : -1;
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ---- The cases ------------------------------------------------------------------------------

// The counters a case takes from one run's window.
using StepCounters = std::function<void(const Window&, std::map<std::string, double>&)>;

struct Case {
  const char* name;
  int number;                                     // the game's variable 10
  std::function<bool(const fs::path&)> inputs;    // writes the large input into the game folder
  StepCounters steps;
};

void StepFrame(const Window& w, std::map<std::string, double>& c) { c["step_ms"] = w.Gap(0); }
void StepOverFrames(const Window& w, std::map<std::string, double>& c) {
  c["step_ms"] = w.Gap(0);
  if (w.marks.size() > 1) c["step_frames"] = w.marks[1] - w.marks[0] + 1;
}
// The string cases check the text after the window: no "the" left and the rest there, or
// the file read (not "<NoFile>", not empty).
void TextStep(const Window& w, std::map<std::string, double>& c) {
  StepFrame(w, c);
  c["done_ok"] = w.check == 1 ? 1 : 0;
}
void ReadStep(const Window& w, std::map<std::string, double>& c) {
  StepOverFrames(w, c);
  c["done_ok"] = w.check == 1 ? 1 : 0;
}
// The third save's frame reads back variable 15 (4,096,000 once the arrays are filled).
void ThreeSaves(const Window& w, std::map<std::string, double>& c) {
  c["save1_ms"] = w.Gap(0);
  c["save2_ms"] = w.Gap(1);
  c["save3_ms"] = w.Gap(2);
  c["read_back_ok"] = w.check == 4096000 ? 1 : 0;
}
// The movie picture's length in milliseconds, read in the frame it was shown: 0 or -1 when
// the movie was refused.
void MovieShown(const Window& w, std::map<std::string, double>& c) {
  c["step_ms"] = w.Gap(0);
  c["movie_length_ms"] = w.check;
}

// The reports the player wrote to stderr.
int Reports(const fs::path& log) {
  std::ifstream in(log, std::ios::binary);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find("error report") != std::string::npos;
  return n;
}

auto WordsFile(size_t mib) {
  return [mib](const fs::path& game) { return WriteText(game / "words.txt", Words(mib * kMiB)); };
}
auto BigFile(bool codes) {
  return [codes](const fs::path& game) { return WriteText(game / "big.txt", codes ? Codes(8 * kMiB) : Words(8 * kMiB)); };
}
bool NoInput(const fs::path&) { return true; }

// 40 frames at 25 a second, 2048 x 1152 (the movie picture's bound), each frame noise.
bool MovieFile(const fs::path& game) {
  IMG_Init(IMG_INIT_JPG);
  const Bytes frame = NoiseJpeg(2048, 1152);
  if (frame.empty()) return false;
  const Bytes avi = testsupport::MotionJpegAvi(2048, 1152, frame, 40);
  return WriteFile(game / "Data" / "Movie" / "bound.avi", avi.data(), avi.size());
}

// A header row, then one field of 60 MB: a cell of the first field, or the data name of an
// entry (the field after the name mark).
auto CsvFile(bool dataName) {
  return [dataName](const fs::path& game) {
    std::string text = "\"a\",\r\n";
    if (dataName) text += "1,<<!--DATANAME--!>>";
    text.append(60000000, 'x');
    text += dataName ? ",\r\n" : "\r\n";
    return WriteText(game / "stall.csv", text);
  };
}

const Case kCases[] = {
    {"replace_1MiB", 1, WordsFile(1), TextStep},
    {"replace_8MiB", 1, WordsFile(8), TextStep},
    {"erase_1MiB", 2, WordsFile(1), TextStep},
    {"erase_8MiB", 2, WordsFile(8), TextStep},
    {"read_8MiB_plain", 3, BigFile(false), ReadStep},
    {"read_8MiB_codes", 3, BigFile(true), ReadStep},
    {"first_save", 4, NoInput, StepFrame},
    {"three_saves", 5, NoInput, ThreeSaves},
    {"three_saves_one_frame", 8, NoInput, StepFrame},
    {"movie_2048x1152", 6, MovieFile, MovieShown},
    {"csv_60MB_field", 7, CsvFile(false), StepOverFrames},
    {"csv_60MB_data_name", 7, CsvFile(true), StepOverFrames},
};

fs::path ScratchRoot() {
  const fs::path root = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return root / ("running_game_bench_" + std::to_string(::getpid()));
}

// Builds the game folder; an empty path when gamebuild failed.
fs::path BuildGame(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const std::string command = std::string("\"") + BENCH_GAMEBUILD + "\" \"" + BENCH_GAMES + "/running_game.json\" \"" +
                              folder.string() + "\" > \"" + (folder / "gamebuild.log").string() + "\" 2>&1";
  return std::system(command.c_str()) == 0 ? folder : fs::path();
}

void BM_RunningGame(benchmark::State& state, const Case& c) {
  if (!fs::exists(PlayerPath()) || !fs::exists(BENCH_GAMEBUILD)) {
    state.SkipWithError("the player or gamebuild is not built");
    return;
  }
  const fs::path game = BuildGame(ScratchRoot() / c.name);
  if (game.empty()) {
    state.SkipWithError("gamebuild could not build the game");
    return;
  }
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      if (std::getenv("RUNNING_GAME_KEEP") != nullptr) return;
      std::error_code ignored;
      fs::remove_all(path, ignored);
      fs::remove(path.parent_path(), ignored);  // the run's folder, once empty
    }
  } cleanup{game};
  if (!c.inputs(game)) {
    state.SkipWithError("could not write the case's input");
    return;
  }
  std::map<std::string, std::vector<double>> samples;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      std::error_code ignored;
      fs::remove_all(game / "Save", ignored);  // the first save finds no save file
      fs::remove(game / "result.txt", ignored);
      const Run run = RunPlayer(game, c.number);
      Window window;
      if (run.timedOut) {
        state.SkipWithError("the player did not end within the limit");
        return;
      }
      if (!run.ended || !window.Read(game / "result.txt")) {
        state.SkipWithError("the game handed out no frame times (RUNNING_GAME_KEEP=1 keeps its player.log)");
        return;
      }
      std::map<std::string, double> counters;
      const auto worst = std::max_element(window.gaps.begin(), window.gaps.end());
      counters["worst_frame_ms"] = *worst;
      counters["worst_after_step"] = static_cast<double>(worst - window.gaps.begin()) - window.marks[0];
      counters["median_frame_ms"] = Median(std::vector<double>(window.gaps.begin(), window.gaps.end()));
      counters["peak_MiB"] = run.peakMiB;
      counters["run_s"] = run.wallSeconds;
      counters["reports"] = Reports(game / "player.log");
      c.steps(window, counters);
      for (const auto& [name, value] : counters) samples[name].push_back(value);
    }
    state.SetIterationTime(Median(samples["worst_frame_ms"]) / 1e3);
  }
  for (const auto& [name, values] : samples) state.counters[name] = Median(values);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Case& c : kCases)
    benchmark::RegisterBenchmark(("BM_RunningGame/" + std::string(c.name)).c_str(), BM_RunningGame, c)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  return true;
}();

}  // namespace
