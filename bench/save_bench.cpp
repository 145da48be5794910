// Writing and loading a save of a mid-sized game state: 2000 variables, 200 strings,
// a 100 x 100 XY array and the database section, through the whole file path.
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
#include "save/save_manager.h"

namespace {

void SaveWriteAndRead(benchmark::State& state) {
  RegisterSubsystemHooks();
  ResetGameState();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("save_bench_" + std::to_string(::getpid()));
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
  LiveVariables.variableSets[0].assign(2000, 0);
  for (int i = 0; i < 2000; ++i) SetVariable(2000000 + i, i * 7);
  for (int i = 0; i < 200; ++i) SetStringVariable(3000000 + i, "string number " + std::to_string(i));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) SetXYCellByNumber(1, y, x, x * y, 0);
  for (auto _ : state) {
    LiveSaveManager.Clear();
    benchmark::DoNotOptimize(SaveGame(1, "Save/SaveData"));
    LiveSaveManager.Clear();
    if (!LoadGame(1, false, false, "Save/SaveData")) state.SkipWithError("the save did not load");
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  ResetGameState();
}
BENCHMARK(SaveWriteAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
