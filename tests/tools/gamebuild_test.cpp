// The builder tool on small descriptions: what it writes reads back, and names that
// would leave the game folder are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gamedata/common_events.h"
#include "gamedata/data_file.h"
#include "map/map_file.h"

namespace fs = std::filesystem;

namespace {

class GameBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gamebuild_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  int Build(const std::string& json) {
    std::ofstream(dir / "game.json") << json;
    std::string cmd = "'" + std::string(PLAYER_BINARY_DIR) + "/gamebuild' '" +
                      (dir / "game.json").string() + "' '" + (dir / "out").string() + "' 2>/dev/null";
    return std::system(cmd.c_str());
  }
  std::vector<uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

TEST_F(GameBuildTest, WritesMapsCommonEventsAndCommonFiles) {
  ASSERT_EQ(Build(R"({
    "maps": [{"file": "MapData/a.mps", "width": 3, "height": 2,
              "layers": [{"rows": ["ab", ".a"], "legend": {"a": 5, "b": 6}}],
              "events": [{"id": 4, "name": "e", "x": 1, "y": 1,
                          "pages": [{"commands": [{"code": 101, "strings": ["hi"]}]}]}]}],
    "commonEvents": [{"name": "first", "trigger": 35, "commands": [{"code": 180, "args": [5]}]}],
    "commonFiles": [{"file": "extra.common", "events": [{"name": "x"}]}]
  })"), 0);
  MapFileData m;
  ASSERT_TRUE(ReadMapFileData(Read(dir / "out/Data/MapData/a.mps"), m));
  EXPECT_EQ(m.layers[0][0][0], 5);
  EXPECT_EQ(m.layers[0][1][0], 6);
  EXPECT_EQ(m.layers[0][2][1], kEmptyCell);
  ASSERT_EQ(m.events.size(), 1u);
  ASSERT_EQ(m.events[0].pages[0].commands.size(), 2u);
  EXPECT_EQ(m.events[0].pages[0].commands[0].strings, StringList{"hi"});
  EXPECT_EQ(m.events[0].pages[0].commands[1].args[0], -1);
  CommonEventList list;
  ASSERT_TRUE(ReadCommonEventData(Read(dir / "out/Data/BasicData/CommonEvent.dat"), list));
  EXPECT_EQ(list[0].name, "first");
  EXPECT_EQ(list[0].commands[0].args, (IntList{180, 5}));
  EXPECT_TRUE(fs::exists(dir / "out/extra.common"));
}

TEST_F(GameBuildTest, RefusesNamesOutsideTheFolderAndMalformedDescriptions) {
  EXPECT_NE(Build(R"({"maps": [{"file": "../x.mps", "width": 1, "height": 1, "layers": []}]})"), 0);
  EXPECT_NE(Build(R"({"images": [{"file": "/tmp/x.png", "kind": "solid"}]})"), 0);
  EXPECT_NE(Build(R"({"maps": [{"file": "a.mps", "width": 0, "height": 1, "layers": []}]})"), 0);
  std::string args = "1";
  for (int i = 0; i < 130; ++i) args += ",1";  // more arguments than a command holds
  EXPECT_NE(Build(R"({"commonEvents": [{"commands": [{"code": 1, "args": [)" + args + "]}]}]}"), 0);
  EXPECT_NE(Build("{ not json"), 0);
  EXPECT_FALSE(fs::exists(dir / "x.mps"));
}

}  // namespace
