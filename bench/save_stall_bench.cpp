// The frame a large save is made in: how long the save holds it. "in_frame" is the save
// that encodes and writes before it returns (SaveGame); "background" is the save command's
// form (StartSaveGame), which makes the image in the frame and leaves the encoding and the
// safe write to a thread of its own. Only the call is timed; the background write is
// waited for outside the timed part, before the next iteration.
//
// "save_after_save" is a running game's pair: the first save of the slot in the session
// (no snapshot of the file kept yet), then, four frames later, a save of the same file
// while the first may still be on its way. Both calls are timed ("first_ms", "second_ms",
// and the frame thread's processor time in them, "first_cpu_ms", "second_cpu_ms");
// the iteration's time is the slower of the two. Each frame ends as the game's frames do,
// settling the writes that have ended. The benchmark's very first save is also given on its
// own ("process_first_ms", "process_first_cpu_ms"), and the save after it
// ("process_second_ms", "process_second_cpu_ms"): run alone, they are the process's first
// two, whose images land in pages the process may never have had; the later iterations'
// saves may find memory the heap kept from earlier ones.
//
// "three_saves" is a running game saving one slot three times, a frame apart, while the
// slot's first write is still on its way: each save's call is timed, the iteration's time is
// the slowest ("worst_ms"; "first_ms" .. "third_ms" each), and in the frame of the third save
// a value is read back from the slot as the read command reads it: while the slot is still
// being written the command waits for the next frame ("read_back_ms" is the longest the read
// holds a frame, "read_back_frames" the frames it waited); "worst_cpu_ms"
// is the frame thread's processor time in the slowest save. The slot's
// writes are settled before each iteration, outside the timed part.
//
// "FirstSave" is the process's first save, some frames after the start-up step of the save
// subsystem, followed by two more a frame apart ("first_ms", "worst_ms"). It holds only when
// run alone (--benchmark_filter=FirstSave/<its name>): any earlier benchmark's saves leave
// memory behind. Every frame ends as the game's frames do (the save subsystem's step at
// the frame's end). "fresh" starts without any save file; "after_title" starts with the
// slot's file of an earlier session (written by a child process, so that this one has made
// no save yet), which the title reads a value from before the game goes on.
//
// "SaveEveryFrame" is a game that saves slot 2 every frame (paced at 60 a second) for 15 s,
// with about 6 MB of XY arrays whose cells do not compress, so that one save takes longer to
// encode and write than a frame: "saves" issued, "writes" that reached the file, and at the
// end the file's generation: "file_frame" (the frame whose save the file holds, as the
// slot's lane tells it), "behind_saves" (how many saves the file is behind the newest), with
// "worst_ms" and "median_ms" the save calls' times.
//
// Two game states: 1,000 XY arrays of 64 x 64 cells, and a variable database of one type
// with 100 number fields and 10,000 data (1 M cells). The save folder is on /dev/shm when
// there is one, so that the disk's flush times do not blur the program's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "app/subsystem_hooks.h"
#include "foundation/game_state_reset.h"
#include "foundation/error_report.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "save/save_file_format.h"
#include "save/save_manager.h"
#include "save/save_variables.h"

namespace {

void ManyXYArrays() {
  for (int key = 0; key < 1000; ++key) {
    XYArray& array = LiveXYArrays.byNumber[key];
    array.assign(64, std::vector<int32_t>(64));
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) array[y][x] = key * 4096 + y * 64 + x;
  }
}

void LargeDatabase() {
  VariableDatabase.SetTypeCount(1);
  VariableDatabase.AppendFields(0, ByteList(100, 1), 100, IntList(100, 0));
  VariableDatabase.SetDataCount(0, 10000);
  for (int data = 0; data < 10000; ++data)
    for (int field = 0; field < 100; ++field) VariableDatabase.WriteInt(0, data, field, data * 100 + field);
}

std::filesystem::path StartBenchGame(void (*makeState)()) {
  RegisterSubsystemHooks();
  ResetGameState();
  const std::filesystem::path root =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = root / ("save_stall_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Save");
  GameFolder = folder.string() + "/";
  *GameBasicSettings.GameTitle = "Bench";
  makeState();
  return folder;
}

void EndBenchGame(benchmark::State& state, const std::filesystem::path& folder) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(folder / "Save/SaveData01.sav", ec);
  if (!ec) state.counters["file_bytes"] = static_cast<double>(bytes);
  std::filesystem::remove_all(folder, ec);
  ResetGameState();
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr auto kFrame = std::chrono::microseconds(16667);

// What the save subsystem does at the end of each of the game's frames.
void EndFrame() {
  LiveSaveManager.SettleEndedWrites();
}

// The save's wall time, and the processor time the frame's thread spent in it (cpu): on a
// busy machine the wall time also holds the time the thread waited for a core.
double TimedSave(double& cpu) {
  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const bool started = StartSaveGame(1, "Save/SaveData");
  const auto end = std::chrono::steady_clock::now();
  cpu = ThreadCpuSeconds() - cpuStart;
  return started ? std::chrono::duration<double>(end - start).count() : -1.0;
}

void SaveStall(benchmark::State& state, void (*makeState)(), bool inBackground) {
  const std::filesystem::path folder = StartBenchGame(makeState);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool started = inBackground ? StartSaveGame(1, "Save/SaveData") : SaveGame(1, "Save/SaveData");
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!started || !LiveSaveManager.SettleAllWrites())
      state.SkipWithError("the save failed");
  }
  EndBenchGame(state, folder);
}

void SaveAfterSave(benchmark::State& state, void (*makeState)()) {
  const std::filesystem::path folder = StartBenchGame(makeState);
  double firstTotal = 0;
  double secondTotal = 0;
  double firstCpuTotal = 0;
  double secondCpuTotal = 0;
  double processFirst = -1;
  double processFirstCpu = 0;
  double processSecond = -1;
  double processSecondCpu = 0;
  for (auto _ : state) {
    LiveSaveManager.SettleAllWrites();
    LiveSaveManager.Clear();  // the slot's first save in this session
    double firstCpu = 0;
    double secondCpu = 0;
    const double first = TimedSave(firstCpu);
    if (processFirst < 0) {
      processFirst = first;
      processFirstCpu = firstCpu;
    }
    auto frameEnd = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 4; ++frame) {
      frameEnd += kFrame;
      std::this_thread::sleep_until(frameEnd);
      EndFrame();
    }
    const double second = TimedSave(secondCpu);
    if (processSecond < 0) {
      processSecond = second;
      processSecondCpu = secondCpu;
    }
    if (first < 0 || second < 0 || !LiveSaveManager.SettleAllWrites()) state.SkipWithError("the save failed");
    state.SetIterationTime(std::max(first, second));
    firstTotal += first;
    secondTotal += second;
    firstCpuTotal += firstCpu;
    secondCpuTotal += secondCpu;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["first_ms"] = firstTotal * 1000 / iterations;
  state.counters["second_ms"] = secondTotal * 1000 / iterations;
  state.counters["first_cpu_ms"] = firstCpuTotal * 1000 / iterations;
  state.counters["second_cpu_ms"] = secondCpuTotal * 1000 / iterations;
  state.counters["process_first_ms"] = processFirst * 1000;
  state.counters["process_first_cpu_ms"] = processFirstCpu * 1000;
  state.counters["process_second_ms"] = processSecond * 1000;
  state.counters["process_second_cpu_ms"] = processSecondCpu * 1000;
  EndBenchGame(state, folder);
}

// A save menu right after a large save: the save (StartSaveGame), then in the same frame the
// look at the file just saved that a menu showing its slots makes before it reads values
// from it (the cache-only load). Only the look is timed; the write is settled after it,
// outside the timed part.
void ReadBackAfterSave(benchmark::State& state, void (*makeState)()) {
  const std::filesystem::path folder = StartBenchGame(makeState);
  for (auto _ : state) {
    if (!StartSaveGame(1, "Save/SaveData")) state.SkipWithError("the save failed");
    const auto start = std::chrono::steady_clock::now();
    const bool found = LoadGame(1, false, false, "Save/SaveData");
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!found || !LiveSaveManager.SettleAllWrites()) state.SkipWithError("the read-back failed");
  }
  EndBenchGame(state, folder);
}

double TimedCall(const std::function<bool()>& call) {
  const auto start = std::chrono::steady_clock::now();
  const bool ok = call();
  const auto end = std::chrono::steady_clock::now();
  return ok ? std::chrono::duration<double>(end - start).count() : -1.0;
}

// A value read back from slot 1 as the read command does it, starting in the current frame:
// while the slot is still being written the command waits for the next frame. The longest
// the read holds one of the frames; `frames` counts the frames it waited.
double ReadBackAsTheCommandDoes(std::chrono::steady_clock::time_point& frameEnd, int& frames) {
  double longest = 0;
  frames = 0;
  for (;;) {
    bool waits = false;
    const double looked = TimedCall([&waits] {
      waits = !SaveWritesLanded(MarkSaveWrites(1, "Save/SaveData"));
      return waits || ReadSaveVariable(1, 2000000, "Save/SaveData") >= 0;
    });
    if (looked < 0) return -1.0;
    longest = std::max(longest, looked);
    if (!waits) return longest;
    ++frames;
    frameEnd += kFrame;
    std::this_thread::sleep_until(frameEnd);
    EndFrame();
  }
}

// Three saves of slot 1, a frame apart, each frame ending as the game's frames do; the
// save calls' times (and with cpu, the frame thread's processor time in each). With readBack,
// a value is read from the slot in the frame of the third, as the read command reads it.
std::vector<double> ThreeSaves(double* readBack, int* readBackFrames = nullptr, std::vector<double>* cpu = nullptr) {
  std::vector<double> times;
  auto frameEnd = std::chrono::steady_clock::now();
  for (int save = 0; save < 3; ++save) {
    if (save > 0) {
      frameEnd += kFrame;
      std::this_thread::sleep_until(frameEnd);
      EndFrame();
    }
    const double cpuStart = ThreadCpuSeconds();
    times.push_back(TimedCall([] { return StartSaveGame(1, "Save/SaveData"); }));
    if (cpu) cpu->push_back(ThreadCpuSeconds() - cpuStart);
  }
  if (readBack) {
    int frames = 0;
    *readBack = ReadBackAsTheCommandDoes(frameEnd, frames);
    if (readBackFrames) *readBackFrames = frames;
  }
  return times;
}

void ThreeSavesAFrameApart(benchmark::State& state, void (*makeState)()) {
  const std::filesystem::path folder = StartBenchGame(makeState);
  std::vector<double> totals(3, 0.0);
  double worstTotal = 0;
  double readBackTotal = 0;
  double worstCpuTotal = 0;
  int readBackFramesTotal = 0;
  for (auto _ : state) {
    LiveSaveManager.SettleAllWrites();
    LiveSaveManager.Clear();
    double readBack = 0;
    int readBackFrames = 0;
    std::vector<double> cpu;
    const std::vector<double> times = ThreeSaves(&readBack, &readBackFrames, &cpu);
    readBackFramesTotal += readBackFrames;
    worstCpuTotal += *std::max_element(cpu.begin(), cpu.end());
    const double worst = *std::max_element(times.begin(), times.end());
    if (*std::min_element(times.begin(), times.end()) < 0 || readBack < 0 || !LiveSaveManager.SettleAllWrites())
      state.SkipWithError("a save failed");
    state.SetIterationTime(worst);
    for (size_t i = 0; i < times.size(); ++i) totals[i] += times[i];
    worstTotal += worst;
    readBackTotal += readBack;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["first_ms"] = totals[0] * 1000 / iterations;
  state.counters["second_ms"] = totals[1] * 1000 / iterations;
  state.counters["third_ms"] = totals[2] * 1000 / iterations;
  state.counters["worst_ms"] = worstTotal * 1000 / iterations;
  state.counters["read_back_ms"] = readBackTotal * 1000 / iterations;
  state.counters["read_back_frames"] = readBackFramesTotal / iterations;
  state.counters["worst_cpu_ms"] = worstCpuTotal * 1000 / iterations;
  EndBenchGame(state, folder);
}

void FirstSave(benchmark::State& state, void (*makeState)(), bool afterTitle) {
  const std::filesystem::path folder = StartBenchGame(makeState);
  if (afterTitle) {
    // The earlier session's save, made in a process of its own.
    const pid_t child = ::fork();
    if (child == 0) _exit(SaveGame(1, "Save/SaveData") ? 0 : 1);
    int status = 1;
    if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0) state.SkipWithError("no earlier save");
  }
  for (auto _ : state) {
    StartSaveManager();
    if (afterTitle) ReadSaveVariable(1, 2000000, "Save/SaveData");
    // Half a second of frames before the save.
    auto frameEnd = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 30; ++frame) {
      frameEnd += kFrame;
      std::this_thread::sleep_until(frameEnd);
      EndFrame();
    }
    const std::vector<double> times = ThreeSaves(nullptr);
    const double worst = *std::max_element(times.begin(), times.end());
    if (*std::min_element(times.begin(), times.end()) < 0 || !LiveSaveManager.SettleAllWrites())
      state.SkipWithError("a save failed");
    state.SetIterationTime(worst);
    state.counters["first_ms"] = times[0] * 1000;
    state.counters["second_ms"] = times[1] * 1000;
    state.counters["third_ms"] = times[2] * 1000;
    state.counters["worst_ms"] = worst * 1000;
  }
  EndBenchGame(state, folder);
}

// About 6 MB of cells that do not compress.
void SixMegabytesOfXYArrays() {
  uint32_t seed = 12345;
  for (int key = 0; key < 370; ++key) {
    XYArray& array = LiveXYArrays.byNumber[key];
    array.assign(64, std::vector<int32_t>(64));
    for (auto& row : array)
      for (int32_t& cell : row) cell = static_cast<int32_t>(seed = seed * 1664525u + 1013904223u);
  }
}

// The frame whose save slot 2's file holds, read from the disk (the text "frame:<number>"
// of string variable 2 in the decoded image; the game has no database to read it whole
// with); -1 when there is no whole file.
int FileFrame(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DecodedSave decoded;
  if (bytes.empty() || DecodeSaveFile(bytes, decoded) != SaveDecodeResult::kOk) return -1;
  const std::string tag = "frame:";
  const auto at = std::search(decoded.bytes.begin(), decoded.bytes.end(), tag.begin(), tag.end());
  if (at == decoded.bytes.end()) return -1;
  return std::atoi(reinterpret_cast<const char*>(&*(at + static_cast<long>(tag.size()))));
}

void SaveEveryFrame(benchmark::State& state) {
  const std::filesystem::path folder = StartBenchGame(SixMegabytesOfXYArrays);
  const std::filesystem::path file = folder / "Save/SaveData02.sav";
  constexpr auto kRun = std::chrono::seconds(15);
  for (auto _ : state) {
    LiveSaveManager.SettleAllWrites();
    LiveSaveManager.Clear();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::vector<double> times;
    std::filesystem::file_time_type written{};
    int writes = 0;
    const auto start = std::chrono::steady_clock::now();
    auto frameEnd = start;
    int frame = 0;
    for (; std::chrono::steady_clock::now() - start < kRun; ++frame) {
      SetStringVariable(3000002, "frame:" + std::to_string(frame));
      times.push_back(TimedCall([] { return StartSaveGame(2, "Save/SaveData"); }));
      const auto now = std::filesystem::last_write_time(file, ec);
      if (!ec && now != written) {
        written = now;
        ++writes;
      }
      EndFrame();
      frameEnd += kFrame;
      std::this_thread::sleep_until(frameEnd);
    }
    // The file as a crash at this moment would leave it.
    const int fileFrame = FileFrame(file);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (*std::min_element(times.begin(), times.end()) < 0) state.SkipWithError("a save failed");
    state.counters["saves"] = frame;
    state.counters["writes"] = writes;
    state.counters["file_frame"] = fileFrame;
    state.counters["behind_saves"] = frame - 1 - fileFrame;
    state.counters["worst_ms"] = *std::max_element(times.begin(), times.end()) * 1000;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000;
    LiveSaveManager.SettleAllWrites();
  }
  EndBenchGame(state, folder);
}

BENCHMARK(SaveEveryFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_CAPTURE(SaveStall, xy_1000x64x64_in_frame, ManyXYArrays, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(SaveStall, xy_1000x64x64_background, ManyXYArrays, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(SaveStall, database_1M_in_frame, LargeDatabase, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(SaveStall, database_1M_background, LargeDatabase, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(SaveAfterSave, xy_1000x64x64_save_after_save, ManyXYArrays)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(SaveAfterSave, database_1M_save_after_save, LargeDatabase)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ReadBackAfterSave, xy_1000x64x64_read_back, ManyXYArrays)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ReadBackAfterSave, database_1M_read_back, LargeDatabase)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_CAPTURE(ThreeSavesAFrameApart, xy_1000x64x64_three_saves, ManyXYArrays)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ThreeSavesAFrameApart, database_1M_three_saves, LargeDatabase)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(FirstSave, xy_1000x64x64_fresh, ManyXYArrays, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(FirstSave, xy_1000x64x64_after_title, ManyXYArrays, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
