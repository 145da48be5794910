// Map commands: movement during events, chip attributes, tile sets, map chips.
#include <gtest/gtest.h>

#include "gamedata/basic_settings.h"
#include "gamedata/screen_sound.h"
#include "gamedata/tilesets.h"
#include "map/game_player.h"
#include "map/map_change_flags.h"
#include "map/map_commands.h"
#include "support/event_world.h"

namespace {

using testsupport::Commands;

constexpr int32_t kAuto = 5;  // autotile 5
// Autotile cells are (number + 1) * 100000 plus a four-digit shape code, so autotile 5 gives
// 600000 before the shape is added.
constexpr int32_t kAutoCell = (kAuto + 1) * 100000;

class MapCommandsTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    // An 8 by 6 map with two layers, indexed as layers[layer][x][y], with every cell set to
    // 100000; the attribute, base and tag tables get 64 entries each.
    GameMap.mapWidth = 8;
    GameMap.mapHeight = 6;
    GameMap.mapData.layerCount = 2;
    GameMap.mapData.layers.assign(2, IntTable(8, IntList(6, 100000)));
    GameMap.chipAttributes.assign(64, 0);
    GameMap.chipAttributesBase.assign(64, 0);
    GameMap.chipTags.assign(64, 0);
  }
  void Run(const EventCommandList& list) {
    // The event starts by itself, and one frame runs its list.
    AddEvent(1, list, 0).startFlag = true;
    StartWorld();
    Frames(1);
  }
  int32_t Cell(int layer, int x, int y) { return GameMap.mapData.layers[size_t(layer)][size_t(x)][size_t(y)]; }
};

TEST_F(MapCommandsTest, MovementDuringEventsSwitches) {
  Run(Commands().Add({230}).List());
  EXPECT_TRUE(MoveDuringEvents());
  EXPECT_EQ(GameMap.motion.MoveDuringEvents, 1) << "kept in the saved settings";
  // Clearing the events lets Run add event 1 again for the next list.
  GameMap.events.clear();
  GameMap.eventIndexById.clear();
  Run(Commands().Add({231}).List());
  EXPECT_FALSE(MoveDuringEvents());
}

TEST_F(MapCommandsTest, ChipAttributeSetAndRestored) {
  Run(Commands().Add({240, 8, 0x0F}).Add({240, 1000, 7}).List());
  EXPECT_EQ(GameMap.chipAttributes[32], 0x0F);  // editor chip 8
  EXPECT_TRUE(TilesetChanged);
  TilesetChanged = false;
  GameMap.events.clear();
  GameMap.eventIndexById.clear();
  // A chip number of -1000000 brings index 32 back to 0, and the tileset is marked changed again.
  Run(Commands().Add({240, -1000000, 0}).List());
  EXPECT_EQ(GameMap.chipAttributes[32], 0);
  EXPECT_TRUE(TilesetChanged);
}

TEST_F(MapCommandsTest, TilesetNumberAtTheCountDoesNothing) {
  GameTilesets.sets.assign(2, Tileset{});
  GameTilesets.sets[1].imageNames[0] = "other.png";
  // With two tile sets, number 2 equals the count and is ignored, so only the following 1 takes
  // effect and selects other.png.
  Run(Commands().Add({241, 2}).Add({241, 1}).List());
  EXPECT_EQ(GameMap.chipImageName, "other.png");
  EXPECT_TRUE(ReloadSprites);
}

TEST_F(MapCommandsTest, FillIsClippedToTheMap) {
  // The fill starts at x 6 with width 100, so only columns 6 and 7 of the 8-wide map change, and
  // column 5 keeps its 100000.
  FillMapChips(0, 6, 0, 100, 1, 40);  // base chip 8
  EXPECT_EQ(Cell(0, 5, 0), 100000);
  EXPECT_EQ(Cell(0, 6, 0), 8);
  EXPECT_EQ(Cell(0, 7, 0), 8);
}

TEST_F(MapCommandsTest, AutotileShapesMergeWithTheirNeighbours) {
  FillMapChips(0, 2, 2, 1, 1, kAuto);
  EXPECT_EQ(Cell(0, 2, 2), kAutoCell + 0);  // alone: 0000
  // After the 3 by 3 fill the centre cell gets shape 4444, and the corner at 1,1 gets digits 0, 2,
  // 1, 4 from its neighbours, added to kAutoCell.
  FillMapChips(0, 1, 1, 3, 3, kAuto);
  EXPECT_EQ(Cell(0, 2, 2), kAutoCell + 4444);
  EXPECT_EQ(Cell(0, 1, 1), kAutoCell + 0 * 1000 + 2 * 100 + 1 * 10 + 4);
}

TEST_F(MapCommandsTest, FillOnALayerOutsideTheMapDoesNothing) {
  // Layers 0 and 3 fall outside the map's two layers, so neither command changes a cell; layer 2
  // writes to index 1, as the later check shows.
  Run(Commands().Add({242, 0, 1, 1, 2, 2, 8}).Add({242, 3, 1, 1, 2, 2, 8}).List());
  for (int layer = 0; layer < 2; ++layer) EXPECT_EQ(Cell(layer, 1, 1), 100000);
  GameMap.events.clear();
  GameMap.eventIndexById.clear();
  Run(Commands().Add({242, 2, 1, 1, 2, 2, 8}).List());
  EXPECT_EQ(Cell(1, 1, 1), 0);  // editor chip 8 is base chip 0
}

TEST(ChipIndexLayout, OldLayoutsShiftPastTheAutotiles) {
  struct Case {
    int index, direction, want;
  };
  // Indexes below 16 keep their value in both directions, 16 goes forward to 32 and 40 back to 24,
  // 20 has no place going back and yields -1, and direction 0 leaves the index as it is.
  const Case cases[] = {{3, 1, 3}, {16, 1, 32}, {20, -1, -1}, {40, -1, 24}, {5, -1, 5}, {40, 0, 40}};
  for (const Case& c : cases) EXPECT_EQ(ConvertChipIndexLayout(c.index, c.direction), c.want) << c.index;
}

}  // namespace
