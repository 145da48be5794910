// Fuzzes the hidden string codes: every text goes through the evaluator on a small world
// (a scratch game folder with a few files, a map with events). The map's events are put
// back after each text, so run-time events never pile up.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"

namespace {

void BuildWorld() {
  RegisterSubsystemHooks();
  SceneNumber = 0;  // reports are dropped while fuzzing
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "fuzz_hidden_codes";
  std::filesystem::create_directories(folder / "Data/BGM");
  std::ofstream(folder / "Data/BGM/a.txt") << "x";
  GameFolder = folder.string() + "/";
  ClearFolderListingCache();
  GameMap.mapWidth = 20;
  GameMap.mapHeight = 15;
  for (int id : {0, 1, 3}) {
    MapEventData data(id);
    data.name = "e" + std::to_string(id);
    GameMap.events.emplace_back(0, data);
  }
  GameMap.RebuildEventIndexes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool built = (BuildWorld(), true);
  (void)built;
  static const Game_Map base = GameMap;
  std::string text = "<<" + std::string(reinterpret_cast<const char*>(data), size);
  Game_EventInterpreter interpreter;
  interpreter.EvaluateSpecialStringCode(text);
  GameMap.events = base.events;
  GameMap.mapData.events = base.mapData.events;
  GameMap.RebuildEventIndexes();
  return 0;
}
