// The surveyor's room in process with scripted keys: reached by its start variable, the
// hero walks from the room's door up to the surveyor and talks; the surveyor says what he measures, and
// his readings name the new
// tile, the open ground he stands on ahead and the red picture's X, and his message shows its
// green mark (the mark is red when the tile read is not the one walked to).
#include <gtest/gtest.h>

#include "gamedata/variables.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "support/demo_run.h"

namespace {

constexpr int kSurveyorRoom = 38;
constexpr int kStart = 2000038;
constexpr int kTileX = 2000100, kTileY = 2000101, kAheadBlocked = 2000104, kUnderMouse = 2000105,
              kPictureX = 2000106;

using SurveyorRoom = testsupport::DemoRun;

TEST_F(SurveyorRoom, TheSurveyorReadsTheTileWalkedTo) {
  NewGame();
  SetVariable(kStart, 1);
  Passes(30);
  ASSERT_EQ(GameMap.mapId, kSurveyorRoom);
  EXPECT_EQ(GamePlayer.x, 20);
  EXPECT_EQ(GamePlayer.y, 24) << "beside the way back";
  // Five whole tiles up stands right below the surveyor at (10, 6); one more press is blocked.
  WalkTo(DX_KEY_UP, false, 14);
  Passes(10, {{2, {DX_KEY_UP}}, {8, {}}});
  EXPECT_EQ(GamePlayer.y, 14) << "the surveyor blocks";
  Decide();
  Passes(40);
  EXPECT_EQ(GetVariable(kTileX), 10);
  EXPECT_EQ(GetVariable(kTileY), 7);
  EXPECT_EQ(GetVariable(kAheadBlocked), 0);
  EXPECT_EQ(GetVariable(kUnderMouse), -1);
  const Game_Picture* red = GamePictures.Find(38);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(GetVariable(kPictureX), red->GetProperty(0));
  // His words on what the room shows, then the readings with their green mark, on the last
  // drawn frame.
  Decide();
  Passes(40);
  const uint32_t mark = DxGetScreenPixel(0, 26, 315);
  EXPECT_NEAR(int((mark >> 16) & 0xFF), 0x60, 24);
  EXPECT_NEAR(int((mark >> 8) & 0xFF), 0xE0, 24);
  EXPECT_NEAR(int(mark & 0xFF), 0x60, 24);
}

}  // namespace
