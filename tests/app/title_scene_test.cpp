// The start location the title scene asks the map scene for.
#include <gtest/gtest.h>

#include <climits>

#include "app/title_scene.h"
#include "gamedata/database.h"
#include "map/map_transfer.h"
#include "support/game_state_fixture.h"

namespace {

class StartLocationTest : public GameStateTest {
 protected:
  // System database type 7 with one location (map, x, y).
  void SetStartLocation(int map, int x, int y) {
    SystemDatabase.kind = kSystemDatabaseKind;
    SystemDatabase.SetTypeCount(8);
    ASSERT_TRUE(SystemDatabase.AppendFields(7, ByteList{1, 1, 1}, 3, IntList{0, 0, 0}));
    SystemDatabase.SetDataCount(7, 1);
    ASSERT_TRUE(SystemDatabase.WriteInt(7, 0, 0, map));
    ASSERT_TRUE(SystemDatabase.WriteInt(7, 0, 1, x));
    ASSERT_TRUE(SystemDatabase.WriteInt(7, 0, 2, y));
  }
};

// Whole tiles become half tiles; a position no map holds stays as far out as int32 goes
// (the map scene brings it inside) instead of overflowing. Values from 1000000 on name
// variables, so only the negative side can leave int32 once doubled.
TEST_F(StartLocationTest, WholeTilesAreDoubledAndHeldToInt32) {
  struct Case {
    int x, y;
    int halfX, halfY;
  } cases[] = {
      {3, 4, 6, 8},
      {-3, 0, -6, 0},
      {999999, -999999, 1999998, -1999998},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {-1073741825, -1073741824, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    SetStartLocation(2, c.x, c.y);
    MapTransfer = {};
    RequestStartLocation();
    EXPECT_TRUE(MapTransfer.pending);
    EXPECT_EQ(MapTransfer.mapId, 2);
    EXPECT_EQ(MapTransfer.x, c.halfX);
    EXPECT_EQ(MapTransfer.y, c.halfY);
  }
}

}  // namespace
