// Map events moving on their own, and their contact with the player.
#include <gtest/gtest.h>

#include "gamedata/game_data_version.h"
#include "gamedata/random.h"
#include "map/game_map.h"
#include "map/player_events_support.h"

namespace {

using EventMovementTest = PlayerEventsTest;

TEST_F(EventMovementTest, ApproachTakesTheShortWayAcrossALoopingEdge) {
  // A 40-wide looping map. The event starts at x 2 and the player stands at x 78.
  MakeMap(40, 15);
  GameMap.loopHorizontal = true;
  SetByte(kSettingMoveDirections, 8);
  Game_Event& e = AddEvent(1, 2, 10, 0);
  PlaceAtRest(GamePlayer, 78, 10);
  e.TryMoveTowardPlayer();
  EXPECT_EQ(e.x, 1);
  EXPECT_EQ(e.direction, 4);
  // The difference -76 wraps by 80, twice the width, to +4. That places the event 4 to the
  // player's right, so it steps left to x 1 with direction 4. Without looping the difference stays
  // -76.
  EXPECT_EQ(LoopOffset(2 - 78, 40, true), 4);
  EXPECT_EQ(LoopOffset(2 - 78, 40, false), -76);
}

// The player is 3 ahead on both axes, so either step is valid. The loop retries on a fresh event,
// up to 40 times, until both a horizontal and a vertical first step have been seen.
TEST_F(EventMovementTest, FourWayTieStepsEitherAxisFirst) {
  SetByte(kSettingMoveDirections, 4);
  bool horizontal = false, vertical = false;
  for (int i = 0; i < 40 && !(horizontal && vertical); ++i) {
    GameMap.events.clear();
    Game_Event& e = AddEvent(1, 5, 5, 0);
    PlaceAtRest(GamePlayer, 8, 8);
    e.TryMoveTowardPlayer();
    horizontal = horizontal || (e.x == 6 && e.y == 5);
    vertical = vertical || (e.x == 5 && e.y == 6);
  }
  EXPECT_TRUE(horizontal);
  EXPECT_TRUE(vertical);
}

TEST_F(EventMovementTest, ContactRangesStartATouchOnAFreeStep) {
  SetByte(kSettingMoveDirections, 4);
  for (bool ranged : {true, false}) {
    SCOPED_TRACE(ranged);
    GameMap.events.clear();
    // The second contact byte is 1 only in the ranged case. A free step right from x 10, toward
    // the player at x 13, starts the touch only then.
    Game_Event& e = AddEvent(1, 10, 5, 4, true, {0, static_cast<uint8_t>(ranged ? 1 : 0), 0});
    PlaceAtRest(GamePlayer, 13, 5);
    EXPECT_TRUE(e.TryMoveDirection(6, false));
    EXPECT_EQ(e.startFlag, ranged);
  }
}

TEST_F(EventMovementTest, ABlockedStepTouchesThePlayer) {
  SetByte(kSettingMoveDirections, 4);
  GamePlayer.graphicName = "hero.png";
  Game_Event& e = AddEvent(1, 9, 10, 4);
  // The player blocks the step, so the move fails but the touch is started.
  EXPECT_FALSE(e.TryMoveDirection(6, false));
  EXPECT_TRUE(e.startFlag);
}

TEST_F(EventMovementTest, TargetsThatNameNothingGiveNothingToDo) {
  Game_Event& e = AddEvent(1, 4, 4, 0);
  EXPECT_FALSE(e.TryMoveTowardTarget(true, 99, 0));
  EXPECT_FALSE(e.TryMoveTowardTarget(true, -5, 0));
  // Half tile (4, 4) is tile (2, 2), so this target is already reached.
  EXPECT_FALSE(e.TryMoveTowardTarget(false, 2, 2));  // already on tile (2, 2)
  EXPECT_TRUE(e.TryMoveTowardTarget(false, 5, 2));
  EXPECT_EQ(e.x, 5);
}

TEST_F(EventMovementTest, OlderDataStepTowardATargetWithoutTheContactTest) {
  // Before 340 the step toward a target is the character's own: it moves the same way but
  // gives the page's contact ranges no start.
  SetByte(kSettingMoveDirections, 4);
  // Both versions make the same step to x 11. Only 340 sets startFlag from the page's contact
  // byte.
  for (int version : {340, 339}) {
    SCOPED_TRACE(version);
    GameDataVersion = version;
    GameMap.events.clear();
    Game_Event& e = AddEvent(1, 10, 4, 4, true, {0, 1, 0});
    PlaceAtRest(GamePlayer, 13, 4);
    EXPECT_TRUE(e.TryMoveTowardTarget(false, 6, 2));
    EXPECT_EQ(e.x, 11);
    EXPECT_EQ(e.startFlag, version >= 340);
    EXPECT_FALSE(e.TryMoveTowardTarget(true, 99, 0)) << "no such event";
  }
}

TEST_F(EventMovementTest, ContactByVersion) {
  // A blocking touch event beside the player starts from 340 on; a standable one starts
  // before 340 too.
  struct Case {
    int version;
    bool graphic, starts;
  };
  // From 340, the blocking event with a graphic starts and the standable one does not. Before 340,
  // only the standable one starts.
  const Case cases[] = {{340, true, true}, {339, true, false}, {339, false, true}, {340, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.graphic);
    GameDataVersion = c.version;
    GameMap.events.clear();
    Game_Event& e = AddEvent(1, 11, 10, 4, c.graphic);
    e.through = false;
    // CheckTouchPlayer runs only from 340 on. CheckTouchPlayerOld runs in every case.
    if (c.version >= 340) e.CheckTouchPlayer(e.x, e.y);
    e.CheckTouchPlayerOld();
    EXPECT_EQ(e.startFlag, c.starts);
  }
}

TEST_F(EventMovementTest, StandableNeedsNoGraphicOrThroughAndAPassableCell) {
  Game_Event& e = AddEvent(1, 4, 4, 0, true);
  EXPECT_FALSE(e.IsStandable());
  e.through = true;
  EXPECT_TRUE(e.IsStandable());
  e.through = false;
  e.graphicName.clear();
  EXPECT_TRUE(e.IsStandable());
}

// moveType 2 with frequency 1. The test allows up to 400 updates for the first random step.
TEST_F(EventMovementTest, RandomMoversWanderAfterTheirInterval) {
  SetByte(kSettingMoveDirections, 4);
  Game_Event& e = AddEvent(1, 20, 14, 0);
  e.moveType = 2;
  e.moveFrequency = 1;
  bool moved = false;
  for (int f = 0; f < 400 && !moved; ++f) {
    e.Update();
    moved = e.x != 20 || e.y != 14;
  }
  EXPECT_TRUE(moved);
}

}  // namespace
