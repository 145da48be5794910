// A save that holds a large replay: 10 million entries, 20 MB of the image, in a file of a
// fraction of that. What a read of one value (the save-variable command's read), an
// applying load and a replay load of it cost, in time and in memory.
//
// Counters, from the process's resident memory: `base_mb` once the save is made, before the
// steps; `kept_mb` what the steps keep, after the last of them, above the base; `peak_mb`
// the highest the steps took it, above the base (the high-water mark is set back to the
// base before the steps). Under the address sanitizer, run with
// ASAN_OPTIONS=quarantine_size_mb=0, or freed memory counts as held.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/subsystem_hooks.h"
#include "bench_support.h"
#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/replay.h"
#include "gamedata/variables.h"
#include "platform/process_memory.h"
#include "save/save_file_format.h"
#include "save/save_manager.h"
#include "save/save_variables.h"

namespace {

constexpr uint32_t kReplayEntries = 10000000;
constexpr int32_t kVariable = 2000003;

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The replay section of kReplayEntries runs of one to 240 frames, a seed marker every
// thousandth entry.
std::vector<uint8_t> LargeReplaySection() {
  std::vector<uint8_t> section = {0x01};
  const uint32_t count = kReplayEntries;
  for (int shift = 0; shift < 32; shift += 8) section.push_back(static_cast<uint8_t>(count >> shift));
  section.reserve(size_t{kReplayEntries} * 2 + size_t{kReplayEntries} / 1000 * 3 + 5);
  for (uint32_t i = 0; i < kReplayEntries; ++i) {
    if (i % 1000 == 0) {
      section.push_back(kReplaySeedMarker);
      section.insert(section.end(), reinterpret_cast<const uint8_t*>(&i), reinterpret_cast<const uint8_t*>(&i) + 4);
    } else {
      section.push_back(static_cast<uint8_t>(1 + i % 240));
      section.push_back(static_cast<uint8_t>(i));
    }
  }
  return section;
}

// A game folder whose slot 1 holds a save of a small game with the large replay; the
// save's own writer makes the rest of the file.
std::filesystem::path MakeGameWithReplaySave() {
  RegisterSubsystemHooks();
  ResetGameState();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("save_replay_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Data" / "BasicData");
  GameFolder = folder.string() + "/";
  *GameBasicSettings.GameTitle = "Bench";
  Database layout;
  layout.kind = kVariableDatabaseKind;
  layout.types.resize(1);
  layout.typeInfos.resize(1);
  layout.types[0].fieldCodes = {1000};
  layout.SetDataCount(0, 10);
  WriteFile(folder / "Data/BasicData/CDataBase.project", BuildDatabaseProjectFile(layout, {}));
  VariableDatabase = layout;
  LiveVariables.variableSets[0].assign(100, 0);
  SetVariable(kVariable, 42);
  if (!SaveGame(1, "Save/SaveData")) return {};
  LiveSaveManager.Clear();
  const std::filesystem::path file = folder / "Save/SaveData01.sav";
  std::vector<uint8_t> bytes = ReadFile(file);
  DecodedSave decoded;
  if (DecodeSaveFile(bytes, decoded) != SaveDecodeResult::kOk) return {};
  std::vector<uint8_t> image(decoded.bytes.begin() + static_cast<std::ptrdiff_t>(decoded.imageStart),
                             decoded.bytes.end());
  // The image ends with the section of no replay (a 0 byte) and the closing marker.
  if (image.size() < 2 || image[image.size() - 2] != 0) return {};
  image.resize(image.size() - 2);
  const std::vector<uint8_t> section = LargeReplaySection();
  image.insert(image.end(), section.begin(), section.end());
  image.push_back(kSaveImageMarker);
  std::vector<uint8_t> encoded;
  if (!EncodeSaveFile(image, kSaveModeChecked3, [] { return uint8_t{0x5A}; }, encoded)) return {};
  WriteFile(file, encoded);
  return folder;
}

constexpr double kMegabyte = 1024.0 * 1024.0;

// The process's resident high-water mark ("VmHWM" of its status file), in bytes; 0 when
// it cannot be read.
int64_t ResidentPeakBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return 0;
}

// Sets the high-water mark back to what is resident now.
void ResetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// `step` runs once per iteration on a save manager that has forgotten the file.
template <typename Step>
void RunOnReplaySave(benchmark::State& state, Step step) {
  if (!benchsupport::Started(state, benchsupport::StartHeadlessKit())) return;
  const std::filesystem::path folder = MakeGameWithReplaySave();
  if (folder.empty()) {
    state.SkipWithError("the save could not be made");
    return;
  }
  ResetResidentPeak();
  const int64_t base = ProcessResidentBytes();
  for (auto _ : state) {
    state.PauseTiming();
    LiveSaveManager.Clear();
    state.ResumeTiming();
    if (!step()) {
      state.SkipWithError("the step failed");
      break;
    }
  }
  state.counters["base_mb"] = static_cast<double>(base) / kMegabyte;
  state.counters["kept_mb"] = static_cast<double>(ProcessResidentBytes() - base) / kMegabyte;
  state.counters["peak_mb"] = static_cast<double>(ResidentPeakBytes() - base) / kMegabyte;
  std::error_code ec;
  state.counters["file_mb"] =
      static_cast<double>(std::filesystem::file_size(folder / "Save/SaveData01.sav", ec)) / kMegabyte;
  LiveSaveManager.Clear();
  std::filesystem::remove_all(folder, ec);
  ResetGameState();
}

void ReadOneValue(benchmark::State& state) {
  RunOnReplaySave(state, [] { return ReadSaveVariable(1, kVariable, "Save/SaveData") == 42; });
}
void ApplyingLoad(benchmark::State& state) {
  RunOnReplaySave(state, [] { return LoadGame(1, true, false, "Save/SaveData"); });
}
void ReplayLoad(benchmark::State& state) {
  RunOnReplaySave(state, [] {
    const bool loaded = LoadGame(1, true, true, "Save/SaveData");
    ReplayPlaying = false;
    return loaded;
  });
}

BENCHMARK(ReadOneValue)->Name("SaveWithLargeReplay/read_one_value")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ApplyingLoad)->Name("SaveWithLargeReplay/applying_load")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReplayLoad)->Name("SaveWithLargeReplay/replay_load")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
