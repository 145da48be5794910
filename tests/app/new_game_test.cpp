// A new game after a return to the title, on the demo in process: whatever the old game
// changed in the game data (the three databases with their rows, names and name indexes, the
// common events, the sounds played by name) is as the data folder holds it again, and the
// title event, the new game's first, reads why the game came back to the title.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/database.h"
#include "gamedata/records.h"
#include "gamedata/system_links.h"
#include "gamedata/tilesets.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"
#include "map/map_file.h"
#include "support/demo_run.h"
#include "text/window_requests.h"

namespace {

constexpr int kTitleMapEvent = 70;         // the title map's auto-run event
constexpr int32_t kCauseRead = 2000071;    // normal variable 71: what the title event read
constexpr int32_t kSystemVariable120 = 9000120;

// What start-up reads from the data folder and a game can change, as bytes and tables.
struct GameDataImage {
  std::vector<uint8_t> user, userProject, variable, variableProject, system, systemProject;
  std::vector<uint8_t> commonEvents, tilesets;
  std::vector<std::vector<std::unordered_map<std::string, int>>> dataNames;
  std::unordered_map<std::string, int> commonEventNames, commonFiles;
  std::array<int32_t, 3> soundListExtras{};
  IntList variableDataCounts;
};

GameDataImage Capture() {
  GameDataImage g;
  g.user = BuildDatabaseDataFile(UserDatabase, {});
  g.userProject = BuildDatabaseProjectFile(UserDatabase, {});
  g.variable = BuildDatabaseDataFile(VariableDatabase, {});
  g.variableProject = BuildDatabaseProjectFile(VariableDatabase, {});
  g.system = BuildDatabaseDataFile(SystemDatabase, {});
  g.systemProject = BuildDatabaseProjectFile(SystemDatabase, {});
  g.commonEvents = WriteCommonEventData(GameCommonEvents, true);
  g.tilesets = WriteTilesetData(GameTilesets, true);
  for (const auto& slot : DataNameIndex) g.dataNames.push_back(slot);
  g.commonEventNames = CommonEventNameIndex;
  g.commonFiles = CommonFileIndex;
  g.soundListExtras = GameRuntimeSettings.soundListExtras;
  g.variableDataCounts = LoadedVariableDataCounts;
  return g;
}

void ExpectSameGameData(const GameDataImage& now, const GameDataImage& start) {
  EXPECT_TRUE(now.user == start.user && now.userProject == start.userProject) << "the user database";
  EXPECT_TRUE(now.variable == start.variable && now.variableProject == start.variableProject)
      << "the variable database";
  EXPECT_TRUE(now.system == start.system && now.systemProject == start.systemProject) << "the system database";
  EXPECT_TRUE(now.commonEvents == start.commonEvents) << "the common events";
  EXPECT_TRUE(now.tilesets == start.tilesets) << "the tile sets";
  EXPECT_TRUE(now.dataNames == start.dataNames) << "the data-name indexes";
  EXPECT_EQ(now.commonEventNames, start.commonEventNames);
  EXPECT_EQ(now.commonFiles, start.commonFiles);
  EXPECT_EQ(now.soundListExtras, start.soundListExtras);
  EXPECT_EQ(now.variableDataCounts, start.variableDataCounts);
}

// The first integer cell of a database, as (type, field) of data 0.
bool FirstIntCell(Database& db, int* type, int* field) {
  for (int t = 0; t < db.TypeCount(); ++t)
    for (int f = 0; f < db.FieldCount(t); ++f)
      if (db.IntCell(t, 0, f) != nullptr) {
        *type = t;
        *field = f;
        return true;
      }
  return false;
}

// What a game may do to the game data while it plays: cells written (a wallet, a price), rows
// added and renamed, a sound played by name into a spare entry, common events imported and
// renamed, and an XY array filled.
void ChangeTheGameData() {
  for (Database* db : {&UserDatabase, &VariableDatabase, &SystemDatabase}) {
    int type = 0, field = 0;
    ASSERT_TRUE(FirstIntCell(*db, &type, &field));
    ASSERT_TRUE(db->WriteInt(type, 0, field, *db->IntCell(type, 0, field) + 5000));
    db->SetDataCount(type, db->DataCount(type) + 3);
    ASSERT_TRUE(db->SetDataName(type, 0, "改名"));
    // The variable database's names are looked up through their index, kept up to date.
    if (db == &VariableDatabase) RebuildDataNameIndex(type);
  }
  ASSERT_GT(SystemDatabase.DataCount(1), 0);
  SystemDatabase.WriteString(1, SystemDatabase.DataCount(1) - 1, 0, "BGM/played_by_name.ogg");
  GameRuntimeSettings.soundListExtras[0] = 4;
  ASSERT_GT(GameCommonEvents.Size(), 0u);
  GameCommonEvents.events[0].name = "old game's name";
  CommonEvent imported;
  imported.name = "imported";
  GameCommonEvents.events.push_back(imported);
  IndexImportedCommonEvents("Imported.common", GameCommonEvents.Size() - 1);
  SetXYCellByNumber(5, 1, 2, 77, 0);
}

// The return-to-title command, run as an event runs it.
void ReturnByTheCommand() {
  Game_EventInterpreter in;
  EventCommand returnToTitle;
  returnToTitle.args = {174};
  in.ownCommands = {returnToTitle};
  in.Start(in.ownCommands, -1, -1, -1, -1);
  in.Run();
}

class NewGameTest : public testsupport::DemoRun {
 protected:
  void SetUp() override {
    DemoRun::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The title event's first command copies system variable 120 into normal variable 71.
    MapFileData title;
    ASSERT_TRUE(LoadMapFile(title, "MapData/Map010.mps", 1));
    bool patched = false;
    for (MapEventData& e : title.events) {
      if (e.id != kTitleMapEvent) continue;
      EventCommand read;
      read.args = {121, kCauseRead, kSystemVariable120, 0, 0};
      EventPage& page = e.pages[0];
      page.commands.insert(page.commands.begin(), read);
      page.commandCount = static_cast<int32_t>(page.commands.size());
      patched = true;
    }
    ASSERT_TRUE(patched);
    const std::vector<uint8_t> bytes = WriteMapFileData(title, true);
    ASSERT_FALSE(bytes.empty());
    std::ofstream(GameFolder + DataFolderPath + "MapData/Map010.mps", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The title map with its choice up, as the title event shows it.
  void ExpectTheTitleAsks() {
    EXPECT_EQ(GameMap.mapId, titleMap_);
    EXPECT_EQ(WindowRequests.choice.Count, 3);
  }
  int titleMap_ = -1;
};

TEST_F(NewGameTest, ReturningToTheTitleStartsFromTheDataFolderAndTellsWhy) {
  titleMap_ = *SystemDatabase.IntCell(7, 0, 0);
  FunctionKeySettings.F12Reset = 1;
  Passes(20);
  ExpectTheTitleAsks();
  EXPECT_EQ(GetVariable(kCauseRead), 0) << "no return yet";
  const GameDataImage start = Capture();

  struct Case {
    const char* how;
    bool byCommand;
    int32_t cause;
  } cases[] = {{"the return-to-title command", true, kTitleReturnByCommand},
               {"the reset key", false, kTitleReturnByResetKey},
               {"the return-to-title command after the reset key", true, kTitleReturnByCommand}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    NewGame();
    ASSERT_EQ(GameMap.mapId, 0) << "the village";
    ChangeTheGameData();
    if (c.byCommand) {
      ReturnByTheCommand();
      Passes(20);
    } else {
      Passes(20, {{1, {}}, {1, {DX_KEY_F12}}});
    }
    ExpectTheTitleAsks();
    EXPECT_EQ(GetVariable(kCauseRead), c.cause) << "as the new game's first event reads it";
    EXPECT_EQ(GetVariable(kSystemVariable120), c.cause);
    ExpectSameGameData(Capture(), start);
    EXPECT_EQ(GetXYCellByNumber(5, 1, 2), 0);
  }
}

}  // namespace
