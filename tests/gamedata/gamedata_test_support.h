// Shared fixture pieces of the game-data tests: a clean variable store, map, party and
// XY arrays, and a watch on the error reports.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/save_buffer.h"
#include "gamedata/game_data_version.h"
#include "gamedata/random.h"
#include "gamedata/records.h"
#include "gamedata/replay.h"
#include "gamedata/screen_sound.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "map/game_map.h"
#include "messages/message_table.h"
#include "support/game_state_fixture.h"

// Watches for one error report between its construction and the checks.
class ReportWatch {
 public:
  ReportWatch() {
    RegisterSubsystemHooks();
    SceneNumber = 1;
    SceneRequests.reloadPending = false;
    LastErrorText = kNone;
  }
  bool Reported() const { return LastErrorText != kNone; }
  // The report's three texts joined by line feeds.
  const std::string& Text() const { return LastErrorText; }
  void Clear() { LastErrorText = kNone; }

 private:
  static constexpr const char* kNone = "\x01(no report)";
};

// A game folder of the game-data tests (error logs land here), one per process in the
// temporary folder, removed when the process ends.
inline std::string TestGameFolder() {
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gamedata_test_game." + std::to_string(getpid()));
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  std::filesystem::create_directories(folder.path);
  return folder.path.string() + "/";
}

// Every global back at its start, then what the game-data tests assume: their own game
// folder, a recent game-data version and the Japanese texts.
inline void StartGameDataTest() {
  RegisterSubsystemHooks();
  ResetGameState();
  GameFolder = TestGameFolder();
  GameDataVersion = 350;
  SystemLanguage = 0;
}

// Adds map event `eventId` to the current map.
inline Game_Event& AddMapEvent(int eventId) {
  GameMap.eventIndexById[eventId] = static_cast<int32_t>(GameMap.events.size());
  GameMap.events.emplace_back(GameMap.mapId, MapEventData(eventId));
  return GameMap.events.back();
}
