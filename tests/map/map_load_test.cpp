// Loading maps of a copy of the demo game, whose map settings the tests change.
#include <filesystem>
#include <fstream>

#include "app/shutdown.h"
#include "app/startup.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "gamedata/database.h"
#include "gamedata/system_slots.h"
#include "gamedata/tilesets.h"
#include "interpreter/event_runner.h"
#include "map/map_test_support.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"

namespace {

// The tests rewrite database entries and map files inside this scratch copy of the demo game, so
// the demo under PLAYER_BINARY_DIR is left as it was; each test starts from a fresh copy and a
// fresh startup.
class MapLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::MakeScratchFolder("map_load");
    // The copy has to exist before ParsePlayerArguments and RunStartup read the game from folder_.
    std::filesystem::copy(std::string(PLAYER_BINARY_DIR) + "/demo/game", folder_,
                          std::filesystem::copy_options::recursive);
    PlayerOptions o;
    std::string err;
    ASSERT_TRUE(ParsePlayerArguments({folder_.string()}, "/", &o, &err)) << err;
    // Set after parsing, so it holds whatever the arguments asked for.
    o.hiddenWindow = true;
    std::string failed;
    ASSERT_TRUE(RunStartup(o, &failed)) << failed;
    // Scene 1 is the scene DemoMapsLoad expects to still be in effect after each load;
    // FaultyTilesetNumberUsesTheFirst lowers it to 0, where reports are dropped.
    SceneNumber = 1;
  }
  void TearDown() override {
    // The player is shut down first and the folder removed after, the reverse of SetUp's order.
    ShutdownPlayer();
    testsupport::RemoveScratchFolder(folder_);
  }
  // Writes a map file of the given layers and names it in map entry 0.
  void UseMapFile(int layers, int layerCount) {
    MapFileData data;
    data.header.width = 4;
    data.header.height = 3;
    // Each layer is indexed [x][y], as SetTile does: 4 columns of 3 cells, all kEmptyCell. The
    // table count and layerCount are set apart, so a file can claim more layers than it holds.
    data.layers.assign(static_cast<size_t>(layers), IntTable(4, IntList(3, kEmptyCell)));
    data.layerCount = layerCount;
    // Events 1 and 3 share the name "twin", so the name index must pick one of them.
    MapEventData a(1), b(2), c(3);
    a.name = "twin";
    b.name = "other";
    c.name = "twin";
    data.events = {a, b, c};
    const std::vector<uint8_t> bytes = WriteMapFileData(data, true);
    std::ofstream(folder_ / "Data/MapData/Test.mps", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Database 0, row 0, field 0 is map entry 0's file. The path is relative to the Data folder
    // the file was written into.
    SystemDatabase.WriteString(0, 0, 0, "MapData/Test.mps");
  }
  std::filesystem::path folder_;
};

TEST_F(MapLoadTest, DemoMapsLoad) {
  for (int id = 0; id < SystemDatabase.DataCount(0); ++id) {
    SCOPED_TRACE(id);
    // Rows between the demo's parts may hold no map.
    if (SystemDatabase.ReadString(0, id, 0).empty()) continue;
    GameMap.Load(id);
    EXPECT_EQ(SceneInEffect(), 1);
    EXPECT_EQ(GameMap.mapId, id);
    EXPECT_GT(GameMap.GetWidth(), 0);
    // A value of 1 shows the passage grid was finished during Load.
    EXPECT_EQ(GameMap.passageGridComplete, 1);
    // The grid's outer size is one entry per column of the map.
    EXPECT_EQ(GameMap.passageGrid.size(), static_cast<size_t>(GameMap.GetWidth()));
  }
  // Checked once, after every map has loaded, so any error from any of the loads shows here.
  EXPECT_EQ(LastErrorText, "");
}

// The demo's chips that use the attribute rules, and its looping meadow.
TEST_F(MapLoadTest, DemoChipsAndLoopingMeadow) {
  GameMap.Load(0);
  EXPECT_TRUE(GameMap.IsPassable(32, 7, 0, 1, false));   // the bridge over the stream
  EXPECT_FALSE(GameMap.IsPassable(32, 5, 0, 1, false));  // the stream beside it
  EXPECT_FALSE(GameMap.IsPassable(4, 26, 0, 1, false));  // the fence's lower quarters (row 13)
  EXPECT_TRUE(GameMap.IsPassable(4, 25, 0, 1, false));   // its upper half
  EXPECT_TRUE(GameMap.IsSpecialCell(18, 26));            // the counter
  EXPECT_FALSE(GameMap.IsCellPassable(18, 26));
  EXPECT_TRUE(GameMap.HasFlag40Below(24, 25));           // tall grass
  GameMap.Load(3);
  EXPECT_TRUE(GameMap.loopHorizontal);
  EXPECT_TRUE(GameMap.loopVertical);
  // In a horizontally looping map the leftmost column's left neighbour wraps to the far side, so
  // its left passage bit is set.
  EXPECT_EQ(GameMap.passageGrid[0][0] & kPassLeft, kPassLeft);  // wraps to the far side
}

TEST_F(MapLoadTest, LayerCountsAndEventIndexes) {
  *GameBasicSettings.TileLayerLimit = 3;
  // With the limit at 3, the cases trace as follows. A file of 5 tables claiming 5 keeps 3 tables
  // and a count of 3. A file of 2 tables claiming 3 keeps both tables, and its count drops to the
  // 2 it holds.
  const struct { int layers, layerCount, heldLayers, wantCount; } cases[] = {{5, 5, 3, 3}, {2, 3, 2, 2}};
  for (const auto& c : cases) {
    UseMapFile(c.layers, c.layerCount);
    GameMap.Load(0);
    EXPECT_EQ(GameMap.mapData.layers.size(), static_cast<size_t>(c.heldLayers));
    EXPECT_EQ(GameMap.mapData.layerCount, c.wantCount);
  }
  // Ids 1 and 3 both carry "twin"; the index keeps 3.
  EXPECT_EQ(GameMap.eventIdByName.at("twin"), 3);  // the later of equal names
  // Event id 2 sits second in the file, at index 1.
  EXPECT_EQ(GameMap.EventIndexById(2), 1);
  EXPECT_EQ(GameMap.FindEvent(3)->data.name, "twin");

  // Reading the layers again from a file with fewer of them.
  UseMapFile(5, 5);
  GameMap.Load(0);
  UseMapFile(1, 3);
  // SetMapId rereads the layers from the file now named in entry 0. That file holds 1 table but
  // claims 3, so one layer and a count of 1 come back, and the three events remain.
  GameMap.SetMapId(0);
  EXPECT_EQ(GameMap.mapData.layers.size(), 1u);
  EXPECT_EQ(GameMap.mapData.layerCount, 1);
  EXPECT_EQ(GameMap.events.size(), 3u);
}

TEST_F(MapLoadTest, ParallelCommonEventsCarryOver) {
  LiveEventRunner().parallelCommonEvents.assign(2, ParallelCommonEvent(7));
  GameMap.Load(0);
  // Load leaves the running parallel common events in place.
  EXPECT_EQ(LiveEventRunner().parallelCommonEvents.size(), 2u);
  // ResetState clears them.
  GameMap.ResetState();
  EXPECT_TRUE(LiveEventRunner().parallelCommonEvents.empty());
  LiveEventRunner().parallelCommonEvents.assign(2, ParallelCommonEvent(7));
  GameMap.Load(0);
  // ReloadGameData rebuilds the list, so no entry keeps the index 7 set above.
  ReloadGameData();
  for (const ParallelCommonEvent& p : LiveEventRunner().parallelCommonEvents) EXPECT_NE(p.commonEventIndex, 7);
}

TEST_F(MapLoadTest, MapSettings) {
  // Fields 1 to 7 of map entry 0 are written below, so the test needs at least 8 fields.
  if (SystemDatabase.FieldCount(0) < 8) GTEST_SKIP() << "the demo's map settings lack fields";
  SystemSlots& slots = LiveSystemSlots;
  const struct {
    int panorama;
    const char* text;
    int wantNumber;
    const char* wantName;
  } panoramas[] = {
      {-2, "", 5, "kept.png"}, {-1, "", -1, "kept.png"}, {-3, "", -1, ""}, {-3, "far.png\r\n3\n-4", -2, "far.png"}, {2, "", 2, "kept.png"},
  };
  for (const auto& c : panoramas) {
    SCOPED_TRACE(c.panorama);
    // Slot 66 and the panorama name are reset before every case, so each expectation shows that
    // case's effect alone.
    slots.value[66] = 5;
    slots.panoramaFileName = "kept.png";
    // Traced through the cases: -2 keeps both the number and the name; -1 sets the number to -1
    // and keeps the name. -3 with empty text gives -1 and an empty name. -3 with text reads the
    // name from its first line and gives -2; a positive number is taken as it is.
    SystemDatabase.WriteInt(0, 0, 4, c.panorama);
    SystemDatabase.WriteString(0, 0, 7, c.text);
    GameMap.Load(0);
    EXPECT_EQ(slots.value[66], c.wantNumber);
    EXPECT_EQ(slots.panoramaFileName, c.wantName);
  }
  // These come from the text's second and third lines, 3 and -4, which may end in either CRLF or
  // LF. Later cases leave them alone.
  EXPECT_EQ(slots.value[67], 3);
  EXPECT_EQ(slots.value[68], -4);

  const struct { int loop; bool h, v; } loops[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {4, false, false}};
  for (const auto& c : loops) {
    // Field 3: 1 loops horizontally, 2 vertically and 3 both; 0 and 4 loop neither way.
    SystemDatabase.WriteInt(0, 0, 3, c.loop);
    GameMap.Load(0);
    EXPECT_EQ(GameMap.loopHorizontal, c.h) << c.loop;
    EXPECT_EQ(GameMap.loopVertical, c.v) << c.loop;
  }

  // BGM -2 keeps the BGM and its volume; BGS -2 likewise.
  SystemDatabase.WriteInt(0, 0, 1, -2);
  SystemDatabase.WriteInt(0, 0, 2, -2);
  LiveSoundManager.music.BgmNumber = 4;
  LiveSystemSlots.bgmFileName = "field.ogg";
  // Channel 3 is made to look as if it were playing BGS 2, so it can be seen whether the map's
  // sound settings keep or stop it.
  LiveSoundManager.bgsHandle[3] = 0;
  LiveSystemSlots.bgsNumbers[3] = 2;
  GameMap.PlayMapSounds();
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, 4);
  EXPECT_EQ(LiveSystemSlots.bgmFileName, "field.ogg");
  EXPECT_EQ(LiveSystemSlots.bgsNumbers[3], 2);
  // -1 stops the BGM and leaves only BGS channel 0.
  SystemDatabase.WriteInt(0, 0, 1, -1);
  SystemDatabase.WriteInt(0, 0, 2, -1);
  GameMap.PlayMapSounds();
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, -1);
  EXPECT_EQ(LiveSystemSlots.bgmFileName, "");
  // -1 removes channel 3's entry from the map of BGS numbers.
  EXPECT_EQ(LiveSystemSlots.bgsNumbers.count(3), 0u) << "channel 3 is stopped";
}

// A load from a parallel event's own command: its interpreter lives until the next update.
// The map's own parallel pages get fresh interpreters.
TEST_F(MapLoadTest, LoadFromAParallelEventEndsItBetweenCommands) {
  GameMap.Load(0);
  auto fresh = [] {
    for (const auto& [id, group] : LiveEventRunner().eventInterpreters)
      for (const Game_EventInterpreter& in : group)
        if (in.line != 0 || in.Running()) return false;
    return true;
  };
  LiveEventRunner().eventInterpreters[1].emplace_back();
  LiveEventRunner().eventInterpreters[2].emplace_back();
  Game_EventInterpreter& running = LiveEventRunner().eventInterpreters[1].front();
  running.line = 4;
  // Makes the load act as if called from this interpreter's own command.
  CurrentInterpreter = &running;
  GameMap.Load(0);
  // The table holds only new interpreters, yet the one pointed at by CurrentInterpreter still
  // keeps its line of 4.
  EXPECT_TRUE(fresh());
  EXPECT_EQ(running.line, 4);  // still alive: its command is returning
  CurrentInterpreter = nullptr;
  // With no current interpreter, the next map update finishes the old interpreter, and nothing is
  // left in endedEventInterpreters afterwards.
  LiveEventRunner().UpdateMap();
  CurrentInterpreter = nullptr;  // outside event processing again
  EXPECT_TRUE(LiveEventRunner().endedEventInterpreters.empty());

  LiveEventRunner().eventInterpreters[7].emplace_back();
  GameMap.Load(0);  // nothing runs: they end at once
  // With no interpreter running, the whole group for event id 7 is removed during the load itself.
  EXPECT_TRUE(LiveEventRunner().eventInterpreters.find(7) == LiveEventRunner().eventInterpreters.end());
  EXPECT_TRUE(LiveEventRunner().endedEventInterpreters.empty());
}

TEST_F(MapLoadTest, FaultyTilesetNumberUsesTheFirst) {
  UseMapFile(1, 1);
  MapFileData data;
  // The written file is read back, its tileset number is set to one out of range, and the file is
  // written again.
  ASSERT_TRUE(LoadMapFile(data, "MapData/Test.mps", 1));
  data.header.tilesetNumber = 999;
  const std::vector<uint8_t> bytes = WriteMapFileData(data, true);
  std::ofstream(folder_ / "Data/MapData/Test.mps", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  SceneNumber = 0;  // reports are dropped
  GameMap.Load(0);
  // An out-of-range tileset number falls back to tileset 0's chip attributes.
  EXPECT_EQ(GameMap.chipAttributes, GameTilesets[0].chipAttributes);
}

}  // namespace
