// Writing and loading a save of a mid-sized game state: 2000 variables, 200 strings,
// a 100 x 100 XY array, the database section, a 40 x 30 map of three layers and 50
// pictures, through the whole file path (snapshot, encoding, the safe write, the read
// and the check).
//
// The safe write flushes the temporary file and its folder to the disk before and after
// the rename. On a disk that flush is most of the wall time, and it is the disk's, not
// the program's: the same benchmark runs once with the save folder on the disk and once
// on a memory file system (/dev/shm), where the flushes return at once. Compare the two
// wall times, and the CPU time, which the disk does not change.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/subsystem_hooks.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "map/game_map.h"
#include "picture/picture_list.h"
#include "save/save_manager.h"

namespace {

void MakeGameState() {
  VariableDatabase.kind = kVariableDatabaseKind;
  LiveVariables.variableSets[0].assign(2000, 0);
  for (int i = 0; i < 2000; ++i) SetVariable(2000000 + i, i * 7);
  for (int i = 0; i < 200; ++i) SetStringVariable(3000000 + i, "string number " + std::to_string(i));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) SetXYCellByNumber(1, y, x, x * y, 0);
  GameMap.mapId = 1;
  GameMap.mapWidth = 40;
  GameMap.mapHeight = 30;
  GameMap.mapData.layerCount = 3;
  GameMap.mapData.layers.assign(3, IntTable(40, IntList(30, 5)));
  PictureShowRequest show;
  show.source = "Picture/cell.png";
  show.show = {.divisionsX = 1, .divisionsY = 1, .x = 10, .y = 20, .pattern = 1, .opacity = 255, .zoomX = 100,
               .zoomY = 100, .colour = 100 * 65536 + 100 * 256 + 100};
  GamePictures.Show(1, 50, show, false);
}

void SaveWriteAndRead(benchmark::State& state, const std::filesystem::path& root) {
  RegisterSubsystemHooks();
  ResetGameState();
  const std::filesystem::path folder = root / ("save_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  GameFolder = folder.string() + "/";
  *GameBasicSettings.GameTitle = "Bench";
  Database layout;
  layout.kind = kVariableDatabaseKind;
  layout.types.resize(1);
  layout.typeInfos.resize(1);
  layout.types[0].fieldCodes = {1000};
  layout.SetDataCount(0, 10);
  std::filesystem::create_directories(folder / "Data" / "BasicData");
  const std::vector<uint8_t> project = BuildDatabaseProjectFile(layout, {});
  std::ofstream(folder / "Data/BasicData/CDataBase.project", std::ios::binary)
      .write(reinterpret_cast<const char*>(project.data()), static_cast<std::streamsize>(project.size()));
  VariableDatabase = layout;
  MakeGameState();
  for (auto _ : state) {
    LiveSaveManager.Clear();
    benchmark::DoNotOptimize(SaveGame(1, "Save/SaveData"));
    LiveSaveManager.Clear();
    if (!LoadGame(1, false, false, "Save/SaveData")) state.SkipWithError("the save did not load");
  }
  std::error_code ec;
  state.counters["file_bytes"] =
      static_cast<double>(std::filesystem::file_size(folder / "Save/SaveData01.sav", ec));
  std::filesystem::remove_all(folder, ec);
  ResetGameState();
}

void OnDisk(benchmark::State& state) { SaveWriteAndRead(state, std::filesystem::temp_directory_path()); }
void InMemoryFileSystem(benchmark::State& state) {
  if (!std::filesystem::is_directory("/dev/shm")) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  SaveWriteAndRead(state, "/dev/shm");
}
BENCHMARK(OnDisk)->Name("SaveWriteAndRead/disk")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(InMemoryFileSystem)->Name("SaveWriteAndRead/memory_fs")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
