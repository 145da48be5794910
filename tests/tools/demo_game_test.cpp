// The demo game folder built by the build: it loads, its files read back equal
// after rewriting, and packed into ".fenx" archives it loads the same records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/archive.h"
#include "foundation/error_report.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/data_file.h"
#include "gamedata/database.h"
#include "gamedata/data_loader.h"
#include "gamedata/tilesets.h"
#include "map/map_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(PLAYER_BINARY_DIR) / "demo" / "game";

struct Loaded {
  BasicSettings settings;
  CommonEventList commons;
  TilesetList tilesets;
  std::vector<std::string> mapFiles;
  std::vector<MapFileData> maps;
};

Loaded LoadAll(const fs::path& gameFolder) {
  GameFolder = gameFolder.string() + "/";
  ClearArchiveCache();
  Loaded out;
  GameBasicSettings = BasicSettings();
  EXPECT_TRUE(LoadStartupGameData(out.tilesets));
  out.settings = GameBasicSettings;
  out.commons = GameCommonEvents;
  // The map files are the ones the system database's map settings name.
  LoadDatabases(false);
  for (int i = 0; i < SystemDatabase.DataCount(0); ++i) {
    std::string name = SystemDatabase.ReadString(0, i, 0);
    if (name.empty()) continue;
    out.mapFiles.push_back(name);
    MapFileData m;
    EXPECT_TRUE(LoadMapFile(m, name, 1)) << name;
    out.maps.push_back(std::move(m));
  }
  return out;
}

class DemoGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kDemo / "Data/BasicData/Game.dat"))
      GTEST_SKIP() << "the demo game is built by the full build";
  }
};

TEST_F(DemoGameTest, LoadsAndRewritesEqual) {
  Loaded demo = LoadAll(kDemo);
  EXPECT_EQ(*demo.settings.GameTitle, "デモゲーム：小さな村");
  EXPECT_EQ(*demo.settings.TileLayerLimit, 3);
  EXPECT_GE(demo.commons.Size(), 3u);
  EXPECT_EQ(demo.commons[1].trigger & 0x0F, 3);
  ASSERT_GE(demo.tilesets.Size(), 1u);  // the parts may add tile sets of their own
  EXPECT_EQ(demo.tilesets[0].imageNames[0], "MapChip/field.png");
  ASSERT_GE(demo.maps.size(), 4u);  // the parts add maps of their own
  EXPECT_EQ(demo.mapFiles[0], "MapData/Map000.mps");
  EXPECT_EQ(demo.maps[0].header.width, 20);
  EXPECT_FALSE(demo.maps[0].events.empty());
  EXPECT_EQ(demo.maps[0].events[0].pages[0].commands.back().args[0], -1);

  // Writer -> reader gives the same records again.
  CommonEventList commons;
  ASSERT_TRUE(ReadCommonEventData(WriteCommonEventData(demo.commons, true), commons));
  EXPECT_EQ(commons, demo.commons);
  TilesetList sets;
  ASSERT_TRUE(ReadTilesetData(WriteTilesetData(demo.tilesets, true), sets));
  EXPECT_EQ(sets, demo.tilesets);
  for (const auto& m : demo.maps) {
    MapFileData back;
    ASSERT_TRUE(ReadMapFileData(WriteMapFileData(m, true), back));
    EXPECT_EQ(back, m);
  }
  BasicSettings settings;
  ASSERT_TRUE(ReadBasicSettings(WriteBasicSettings(demo.settings, true, 1), settings));
  EXPECT_EQ(settings.bytes, demo.settings.bytes);
  EXPECT_EQ(settings.texts, demo.settings.texts);
}

class PackedDemoTest : public DemoGameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PackedDemoTest, LoadsTheSameRecords) {
  Loaded folder = LoadAll(kDemo);
  fs::path packed = fs::temp_directory_path() / ("packed_demo_" + std::to_string(::getpid()));
  fs::remove_all(packed);
  fs::copy(kDemo, packed, fs::copy_options::recursive);
  std::string tool = std::string(PLAYER_BINARY_DIR) + "/fenxpack";
  std::string options = GetParam();
  ASSERT_EQ(std::system(("'" + tool + "' " + options + " --remove '" + (packed / "Data").string() + "'").c_str()), 0);
  if (options.find("--each") != std::string::npos) {
    ASSERT_TRUE(fs::exists(packed / "Data/BasicData.fenx"));
    ASSERT_FALSE(fs::exists(packed / "Data/BasicData"));
  } else {
    ASSERT_TRUE(fs::exists(packed / "Data.fenx"));
    ASSERT_FALSE(fs::exists(packed / "Data"));
  }
  Loaded archived = LoadAll(packed);
  EXPECT_EQ(archived.settings.bytes, folder.settings.bytes);
  EXPECT_EQ(archived.settings.texts, folder.settings.texts);
  EXPECT_EQ(archived.commons, folder.commons);
  EXPECT_EQ(archived.tilesets, folder.tilesets);
  EXPECT_EQ(archived.mapFiles, folder.mapFiles);
  EXPECT_EQ(archived.maps, folder.maps);
  std::vector<uint8_t> image;
  EXPECT_TRUE(ReadGameDataFile(GameFolder + "Data/CharaChip/hero.png", image, ReadKind::kImage));
  EXPECT_FALSE(ReadGameDataFile(GameFolder + "Data/CharaChip/none.png", image, ReadKind::kImage));
  EXPECT_FALSE(ReadArchivedFile("Data/../Data/BasicData/Game.dat", image));
  fs::remove_all(packed);
}

// One archive per folder of Data/ (the deepest archive is found first), or the whole
// data folder in one archive; compressed and enciphered, or stored plain.
INSTANTIATE_TEST_SUITE_P(Layouts, PackedDemoTest,
                         ::testing::Values("--each", "", "--each --plain --no-compress"));

}  // namespace
