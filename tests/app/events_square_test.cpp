// The demo's busy square in process: the shopkeeper talked to across the counter, the
// chest opened (its page turns to the open chest, which stays open after the square is left
// and entered again) and the door to the looping meadow and back.
#include <gtest/gtest.h>

#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "support/demo_run.h"

namespace {

constexpr int kSquareMap = 6, kMeadowMap = 3;
constexpr int kShopkeeper = 4, kChest = 5;
constexpr int kClosedChestChip = 10, kOpenChestChip = 13;

class EventsSquare : public testsupport::DemoRun {
 protected:
  // Self variable 0 of a map event on the current map.
  static int SelfZero(int event) { return GetVariable(1000000 + event * 10); }
  void EnterSquare() {
    NewGame();
    // The village's door to the square at (6, 12), reached from row 11 (row 12 holds the
    // other rooms' doors).
    WalkTo(DX_KEY_DOWN, false, 22);
    WalkTo(DX_KEY_LEFT, true, 12);
    Passes(60, {{16, {DX_KEY_DOWN}}, {44, {}}});
    ASSERT_EQ(GameMap.mapId, kSquareMap);
    ASSERT_EQ(GamePlayer.x, 20);
    ASSERT_EQ(GamePlayer.y, 24);
  }
};

TEST_F(EventsSquare, TheCounterIsTalkedAcrossAndTheChestOpens) {
  EnterSquare();
  // Against the counter (tiles 14 to 16 of row 11), facing up: the shopkeeper stands
  // behind it, beyond the reach of the cell ahead.
  WalkTo(DX_KEY_RIGHT, true, 30);
  WalkTo(DX_KEY_UP, false, 24);
  Passes(10, {{2, {DX_KEY_UP}}, {8, {}}});
  EXPECT_EQ(GamePlayer.y, 24) << "the counter stops the player in front of it (whole-tile steps)";
  EXPECT_EQ(GamePlayer.direction, 8);
  EXPECT_EQ(SelfZero(kShopkeeper), 0);
  Decide();
  EXPECT_EQ(SelfZero(kShopkeeper), 1) << "the decide key reached across the counter";
  Passes(20);
  Decide();  // the shopkeeper's message closes
  Passes(10);

  // The chest at (5, 11): an event that shows the closed chest's chip, nothing on the map's
  // second layer beneath it.
  const Game_Event* chest = GameMap.FindEvent(kChest);
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(GameMap.mapData.layers.at(1).at(5).at(11), GameMap.mapData.layers.at(1).at(4).at(11))
      << "the second layer is as empty under the chest as beside it";
  EXPECT_EQ(chest->pageIndex, 0);
  EXPECT_EQ(chest->graphicNumber, kClosedChestChip);
  WalkTo(DX_KEY_DOWN, false, 24);
  WalkTo(DX_KEY_LEFT, true, 10);
  WalkTo(DX_KEY_UP, false, 24);
  Passes(10, {{2, {DX_KEY_UP}}, {8, {}}});
  EXPECT_EQ(GamePlayer.y, 24) << "the chest blocks";
  Decide();
  EXPECT_EQ(SelfZero(kChest), 1);
  Passes(20);
  Decide();
  Passes(10);
  chest = GameMap.FindEvent(kChest);
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->pageIndex, 1) << "the opened chest's page is the open chest";
  EXPECT_EQ(chest->graphicNumber, kOpenChestChip);

  // Out by the square's exit at (10, 13) into the village, and back by its door at (6, 12):
  // the square's map is read anew, and the chest still shows itself open.
  WalkTo(DX_KEY_RIGHT, true, 20);
  Passes(60, {{16, {DX_KEY_DOWN}}, {44, {}}});
  ASSERT_NE(GameMap.mapId, kSquareMap);
  Passes(60, {{16, {DX_KEY_DOWN}}, {44, {}}});
  ASSERT_EQ(GameMap.mapId, kSquareMap);
  chest = GameMap.FindEvent(kChest);
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(SelfZero(kChest), 1);
  EXPECT_EQ(chest->pageIndex, 1);
  EXPECT_EQ(chest->graphicNumber, kOpenChestChip) << "the open look came back with the map";
  EXPECT_EQ(GameMap.mapData.layers.at(1).at(5).at(11), GameMap.mapData.layers.at(1).at(4).at(11));
}

TEST_F(EventsSquare, TheDoorLeadsToTheLoopingMeadowAndBack) {
  EnterSquare();
  // Right along row 12, up column 17 to the path, and onto the door at (18, 7).
  WalkTo(DX_KEY_RIGHT, true, 34);
  WalkTo(DX_KEY_UP, false, 14);
  Passes(60, {{16, {DX_KEY_RIGHT}}, {44, {}}});
  ASSERT_EQ(GameMap.mapId, kMeadowMap);
  EXPECT_TRUE(GameMap.loopHorizontal && GameMap.loopVertical);
  // Up to the way back at (10, 3).
  WalkTo(DX_KEY_UP, false, 8);
  Passes(60, {{16, {DX_KEY_UP}}, {44, {}}});
  EXPECT_EQ(GameMap.mapId, kSquareMap);
  EXPECT_EQ(GamePlayer.x, 34);
  EXPECT_EQ(GamePlayer.y, 14);
}

}  // namespace

