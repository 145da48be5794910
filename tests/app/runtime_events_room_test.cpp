// The summoner's room in process: the summoner copies the villager beside the hero, makes a
// rock, renames the copy and, once the choice is decided, removes the rock. The recorder then
// saves and loads the game at once, and the sign shows the title. After the load the copy
// still stands where it was made, the rock stays gone and no choice comes back.
#include <gtest/gtest.h>

#include "gamedata/variables.h"
#include "map/game_map.h"
#include "support/demo_run.h"
#include "text/choice_window.h"

namespace {

constexpr int kRoom = 41;
constexpr int kStart = 2000098;
constexpr int kStep = 2000110;  // 0 summoning, 2 decided, 3 saved and loaded, 4 the sign read
constexpr int kCopy = 50, kRock = 51, kSummoner = 2;

using RuntimeEventsRoom = testsupport::DemoRun;

TEST_F(RuntimeEventsRoom, ASaveAndLoadKeepTheCopyAndTheRockStaysGone) {
  NewGame();
  SetVariable(kStart, kRoom);
  Passes(30);
  ASSERT_EQ(GameMap.mapId, kRoom);
  ASSERT_NE(GameMap.FindEvent(kCopy), nullptr);
  ASSERT_NE(GameMap.FindEvent(kRock), nullptr);
  EXPECT_NE(LiveChoiceWindow.Showing, 0);
  Decide();
  Passes(60);
  EXPECT_GE(GetVariable(kStep), 4) << "the recorder's load and the sign ran";
  EXPECT_EQ(LiveChoiceWindow.Showing, 0) << "the choice came back";
  EXPECT_EQ(GameMap.FindEvent(kRock), nullptr) << "the rock came back";
  const Game_Event* copy = GameMap.FindEvent(kCopy);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->x, 22);  // half tiles: (11, 7)
  EXPECT_EQ(copy->y, 14);
  EXPECT_EQ(copy->graphicName, "CharaChip/villager.png");
  const Game_Event* summoner = GameMap.FindEvent(kSummoner);
  ASSERT_NE(summoner, nullptr);
  EXPECT_TRUE(summoner->erased);
  // A second pass of the summoner would have moved the step back.
  Passes(60);
  EXPECT_EQ(GetVariable(kStep), 4);
  EXPECT_EQ(GameMap.FindEvent(kRock), nullptr);
}

}  // namespace
