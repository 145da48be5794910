// The village in process with scripted keys: the hero starts where the title's New game puts
// it, a step moves it by one tile, the elder's talk sets its variable, the house's door
// leads inside, and the house's bookshelf stamps the tour's card once.
#include <gtest/gtest.h>

#include "gamedata/variables.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "support/demo_run.h"

namespace {

constexpr int kVillage = 0, kHouse = 2;
constexpr int kElderTalked = 2000000;  // normal variable 0
constexpr int kStamps = 2000040, kHouseStamp = 2000042;

using Village = testsupport::DemoRun;

TEST_F(Village, TheElderTalksOnceAndTheDoorLeadsIntoTheHouse) {
  NewGame();
  ASSERT_EQ(GameMap.mapId, kVillage);
  EXPECT_EQ(GamePlayer.x, 20);  // (10, 8) in half tiles
  EXPECT_EQ(GamePlayer.y, 16);
  // One step down is one tile: two half tiles.
  WalkTo(DX_KEY_DOWN, false, 18);
  EXPECT_EQ(GamePlayer.x, 20);
  // Along row 9 to (7, 9), beside the elder at (6, 9), who blocks the way.
  WalkTo(DX_KEY_LEFT, true, 14);
  Passes(10, {{2, {DX_KEY_LEFT}}, {8, {}}});
  EXPECT_EQ(GamePlayer.x, 14) << "the elder blocks";
  EXPECT_EQ(GamePlayer.direction, 4);
  EXPECT_EQ(GetVariable(kElderTalked), 0);
  Decide();  // the elder's greeting opens
  Passes(20);
  Decide();  // and closes; the variable is set after it
  Passes(10);
  EXPECT_EQ(GetVariable(kElderTalked), 1);
  Passes(20);
  Decide();  // the farewell that every talk ends with
  Passes(10);
  // The house's door at (7, 8), just above.
  Passes(60, {{16, {DX_KEY_UP}}, {44, {}}});
  EXPECT_EQ(GameMap.mapId, kHouse);
  EXPECT_EQ(GamePlayer.x, 20);  // (10, 10) inside, the house in the middle of its map
  EXPECT_EQ(GamePlayer.y, 20);
}

// The bookshelf at (3, 1) of the house (shifted to (7, 3) on its map): its text, then the
// stamp; a second look finds nothing more and the count stays.
TEST_F(Village, TheBookshelfStampsTheCardOnce) {
  NewGame();
  WalkTo(DX_KEY_DOWN, false, 18);
  WalkTo(DX_KEY_LEFT, true, 14);
  Passes(60, {{16, {DX_KEY_UP}}, {44, {}}});
  ASSERT_EQ(GameMap.mapId, kHouse);
  WalkTo(DX_KEY_UP, false, 8);
  WalkTo(DX_KEY_LEFT, true, 14);
  Passes(10, {{2, {DX_KEY_UP}}, {8, {}}});
  ASSERT_EQ(GamePlayer.y, 8) << "the bookshelf blocks";
  for (int look = 0; look < 2; ++look) {
    Decide();  // the shelf's text
    Passes(30);
    Decide();  // the stamp, or nothing more
    Passes(30);
    Decide();
    Passes(10);
    EXPECT_EQ(GetVariable(kHouseStamp), 1) << look;
    EXPECT_EQ(GetVariable(kStamps), 1) << look;
  }
}

}  // namespace
