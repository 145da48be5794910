// The player: the direction input with disabled keys, the three trigger tests, the loop
// wrap, the party's step history and the view centred on a cell.
#include <gtest/gtest.h>

#include <algorithm>

#include "gamedata/screen_sound.h"
#include "map/game_map.h"
#include "map/player_events_support.h"
#include "text/message_window.h"

namespace {

using GamePlayerTest = PlayerEventsTest;

TEST_F(GamePlayerTest, DiagonalInputStepsAlongTheEnabledAxis) {
  SetByte(kSettingMoveDirections, 8);
  struct Case {
    uint8_t down, left;
    int x, y;
  };
  const Case cases[] = {{1, 1, 9, 11}, {0, 1, 9, 10}, {1, 0, 10, 11}, {0, 0, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.down) << int(c.left));
    PlaceAtRest(GamePlayer, 10, 10);
    InputState.Dir8 = 1;  // down-left
    InputState.PlayerDownEnabled = c.down;
    InputState.PlayerLeftEnabled = c.left;
    GamePlayer.UpdateInput(1, 0);
    EXPECT_EQ(GamePlayer.x, c.x);
    EXPECT_EQ(GamePlayer.y, c.y);
  }
}

TEST_F(GamePlayerTest, ABlockedStepStartsATouchEventAhead) {
  SetByte(kSettingMoveDirections, 4);
  Game_Event& e = AddEvent(1, 11, 10, 3);
  InputState.Dir4 = 6;
  GamePlayer.UpdateInput(1, 0);
  EXPECT_EQ(GamePlayer.x, 10);  // the event blocks the step
  EXPECT_EQ(GamePlayer.direction, 6);
  EXPECT_TRUE(e.startFlag);
}

TEST_F(GamePlayerTest, DecideReachesTwoHalfTilesWithRangeTwo) {
  Game_Event& wide = AddEvent(1, 12, 10, 0, true, {0, 2, 0});
  Game_Event& narrow = AddEvent(2, 8, 10, 0, true, {0, 0, 0});
  InputState.DecidePressed = 1;
  GamePlayer.direction = 2;  // facing away from both
  GamePlayer.UpdateInput(1, 0);
  EXPECT_TRUE(wide.startFlag);
  EXPECT_FALSE(narrow.startFlag);
}

TEST_F(GamePlayerTest, DecideStartsNothingWhileAMessageIsShown) {
  Game_Event& e = AddEvent(1, 10, 11, 0);
  InputState.DecidePressed = 1;
  LiveMessageWindow.Showing = 1;
  GamePlayer.UpdateInput(1, 0);
  EXPECT_FALSE(e.startFlag);
  LiveMessageWindow.Showing = 0;
  GamePlayer.UpdateInput(1, 0);
  EXPECT_TRUE(e.startFlag);  // the event ahead (facing down)
}

TEST_F(GamePlayerTest, ArrivingOnATouchEventStartsIt) {
  Game_Event& e = AddEvent(1, 10, 11, 3, false);
  SetByte(kSettingMoveDirections, 4);
  InputState.Dir4 = 2;
  GamePlayer.UpdateInput(1, 0);
  ASSERT_EQ(GamePlayer.y, 11);
  InputState.Dir4 = 0;
  for (int f = 0; f < 40 && !e.startFlag; ++f) GamePlayer.UpdateInput(0, 1);
  EXPECT_TRUE(e.startFlag);
}

TEST_F(GamePlayerTest, WalkingUpIntoATouchEventWithTheKeyHeldStartsIt) {
  // The map scene's order: the glide, then the input. A solid event stops the player half
  // a tile into its tile (one row each) and the refused step starts it; one without a
  // graphic is walked onto and the arrival starts it.
  SetByte(kSettingMoveDirections, 4);
  GameDataVersion = 356;
  struct Case {
    bool graphic;
    int stopsAt;
  };
  for (const Case& c : {Case{true, 23}, Case{false, 22}}) {
    SCOPED_TRACE(c.graphic);
    GameMap.events.clear();
    Game_Event& e = AddEvent(1, 20, 22, 3, c.graphic);
    PlaceAtRest(GamePlayer, 20, 24);
    InputState.Dir4 = 8;
    int lowest = GamePlayer.y;
    for (int f = 0; f < 40 && !e.startFlag; ++f) {
      GamePlayer.UpdateInput(0, 1);
      if (!e.startFlag) GamePlayer.UpdateInput(1, 0);
      lowest = std::min(lowest, GamePlayer.y);
    }
    EXPECT_TRUE(e.startFlag);
    EXPECT_EQ(lowest, c.stopsAt);
  }
}

TEST_F(GamePlayerTest, LeftStepAtTheEdgeOfALoopingMapRestsAtTheFarSide) {
  GameMap.loopHorizontal = true;
  GamePlayer.stepLength = 2;
  PlaceAtRest(GamePlayer, 0, 10);
  GameMap.displayX = 0;
  SetByte(kSettingMoveDirections, 4);
  InputState.Dir4 = 4;
  GamePlayer.UpdateInput(1, 0);
  InputState.Dir4 = 0;
  int64_t lastScreenX = GamePlayer.realX - GameMap.displayX;
  for (int f = 0; f < 60 && GamePlayer.UpdateMovingFlag(); ++f) {
    GamePlayer.UpdateInput(0, 1);
    const int64_t screenX = GamePlayer.realX - GameMap.displayX;
    EXPECT_LE(std::llabs(screenX - lastScreenX), 4 * ChipSize) << "the view jumped";
    lastScreenX = screenX;
  }
  GamePlayer.UpdateInput(0, 1);
  EXPECT_EQ(GamePlayer.x, 2 * 20 - 2);
  EXPECT_EQ(GamePlayer.realX, GamePlayer.x * ChipSize * 2);
}

TEST_F(GamePlayerTest, PartyMembersRepeatStepsFromTheHistory) {
  PartyFollowing = true;
  PartySpacing = 2;
  GamePlayer.GatherParty();
  ASSERT_EQ(GamePlayer.stepHistory.size(), 100u);
  for (size_t i = 0; i < GamePlayer.party.size(); ++i) EXPECT_EQ(GamePlayer.party[i].id, -3 - int(i));
  const int steps[] = {4, 2, 2, 2, 2, 2, 2};  // member 3 repeats the first, six steps back
  for (size_t i = 0; i < std::size(steps); ++i) {
    const int before = GamePlayer.party[2].x;
    GamePlayer.RecordStep(steps[i]);
    GamePlayer.UpdateParty();
    if (i < 6) {
      EXPECT_EQ(GamePlayer.party[2].x, before) << i;
    }
  }
  EXPECT_EQ(GamePlayer.party[2].x, 9);
  EXPECT_EQ(GamePlayer.party[2].direction, 4);
  EXPECT_EQ(GamePlayer.stepHistory.size(), 100u);
}

TEST_F(GamePlayerTest, TheStoredInformationValueReachesThePlayerAndTheParty) {
  // The player's -1 leaves its own byte; members with -1 follow it as the byte 255.
  LiveScreenSound.playerImageNumber = -1;
  GamePlayer.pageFlags[0] = 9;
  GamePlayer.UpdateInput(0, 1);
  EXPECT_EQ(GamePlayer.pageFlags.at(0), 9);
  EXPECT_EQ(GamePlayer.party[0].pageFlags.at(0), 255);
  // A member's -1 takes the player's value, below -1 gives 255, else its own.
  LiveScreenSound.playerImageNumber = 7;
  LiveScreenSound.partyImageNumbers = {-1, 3, -5, 300, -1};
  GamePlayer.pageFlags[0] = 0;
  GamePlayer.UpdateInput(0, 1);
  EXPECT_EQ(GamePlayer.pageFlags[0], 7);
  const int expected[] = {7, 3, 255, 300 & 0xFF, 7};
  for (size_t i = 0; i < GamePlayer.party.size(); ++i) EXPECT_EQ(GamePlayer.party[i].pageFlags.at(0), expected[i]) << i;
}

TEST_F(GamePlayerTest, TheScrollCommandsLockHoldsTheView) {
  // The scroll command keeps its lock in the map's motion settings; the player reads it.
  ViewWidth = 320;
  LiveVariables.SetSystemVariable(61, 0);
  SetByte(kSettingMoveDirections, 4);
  for (int lock : {0, 1}) {
    SCOPED_TRACE(lock);
    GameMap.motion.ScrollMode = lock;
    PlaceAtRest(GamePlayer, 20, 10);
    GameMap.displayX = 0;
    InputState.Dir4 = 6;
    GamePlayer.UpdateInput(1, 0);
    InputState.Dir4 = 0;
    for (int f = 0; f < 40; ++f) GamePlayer.UpdateInput(0, 1);
    EXPECT_EQ(GamePlayer.x, 21);
    EXPECT_EQ(GameMap.displayX != 0, lock == 0);
  }
}

TEST_F(GamePlayerTest, CenterViewHoldsTheViewInsideAMapThatDoesNotLoop) {
  ViewWidth = 320;
  ViewHeight = 240;
  LiveVariables.SetSystemVariable(61, 0);  // no camera offsets
  LiveVariables.SetSystemVariable(62, 0);
  struct Case {
    int x, y;
    bool loops;
    int displayX, displayY;
  };
  const Case cases[] = {
      {20, 14, false, (20 * 2 + 2) * 32 - 2 * 320, (14 * 2 + 2) * 32 - 2 * 240},
      {0, 0, false, 0, 0},
      {39, 29, false, (20 * 32 - 320) * 4, (15 * 32 - 240) * 4},
      {0, 0, true, 2 * 32 - 2 * 320, 0},
  };
  for (const Case& c : cases) {
    GameMap.loopHorizontal = c.loops;
    CenterViewOn(c.x, c.y);
    EXPECT_EQ(GameMap.displayX, c.displayX) << c.x;
    EXPECT_EQ(GameMap.displayY, c.displayY) << c.y;
  }
}

}  // namespace
