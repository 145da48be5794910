// The frame a large save is made in: how long the save holds it. "in_frame" is the save
// that encodes and writes before it returns (SaveGame); "background" is the save command's
// form (StartSaveGame), which makes the image in the frame and leaves the encoding and the
// safe write to a thread of its own. Only the call is timed; the background write is
// waited for outside the timed part, before the next iteration.
//
// Two game states: 1,000 XY arrays of 64 x 64 cells, and a variable database of one type
// with 100 number fields and 10,000 data (1 M cells). The save folder is on /dev/shm when
// there is one, so that the disk's flush times do not blur the program's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "app/subsystem_hooks.h"
#include "foundation/game_state_reset.h"
#include "foundation/error_report.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/xy_array.h"
#include "save/save_manager.h"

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

void SaveStall(benchmark::State& state, void (*makeState)(), bool inBackground) {
  RegisterSubsystemHooks();
  ResetGameState();
  const std::filesystem::path root =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = root / ("save_stall_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Save");
  GameFolder = folder.string() + "/";
  *GameBasicSettings.GameTitle = "Bench";
  makeState();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool started = inBackground ? StartSaveGame(1, "Save/SaveData") : SaveGame(1, "Save/SaveData");
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!started || !LiveSaveManager.SettleAllWrites())
      state.SkipWithError("the save failed");
  }
  std::error_code ec;
  state.counters["file_bytes"] =
      static_cast<double>(std::filesystem::file_size(folder / "Save/SaveData01.sav", ec));
  std::filesystem::remove_all(folder, ec);
  ResetGameState();
}

BENCHMARK_CAPTURE(SaveStall, xy_1000x64x64_in_frame, ManyXYArrays, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(SaveStall, xy_1000x64x64_background, ManyXYArrays, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(SaveStall, database_1M_in_frame, LargeDatabase, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(SaveStall, database_1M_background, LargeDatabase, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
