// The demo's screen room in process: New game, the walk onto the room's door, then its
// event, once: dusk, the flash, day again, a dark room and the stage seen through the
// spotlight mask.
#include <gtest/gtest.h>

#include <vector>

#include "display/screen.h"
#include "display/screen_mask.h"
#include "gamedata/screen_sound.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"
#include "picture/picture_list.h"
#include "support/demo_run.h"

namespace {

using ScreenRoom = testsupport::DemoRun;

constexpr int kScreenRoomMap = 7;

TEST_F(ScreenRoom, DuskFlashThenTheDarkRoomLitThroughTheSpotlight) {
  NewGame();
  // 16 passes a tile: down to row 12, left onto the door (9, 12).
  Passes(80, {{64, {DX_KEY_DOWN}}, {16, {DX_KEY_LEFT}}});
  Passes(40);
  ASSERT_EQ(GameMap.mapId, kScreenRoomMap);
  EXPECT_EQ(Screen.tone.ToneCurrent, (ToneRgb{0, -102, -127})) << "dusk";
  Passes(25);
  EXPECT_GT(Screen.tone.FlashFramesLeft, 0) << "the flash";
  Passes(80);
  EXPECT_EQ(Screen.tone.ToneCurrent, (ToneRgb{-178, -178, -178})) << "the dark room";
  const Game_Picture* stage = GamePictures.Find(1);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->maskUse, 1) << "the stage is drawn through the mask";
  const std::vector<MaskLogEntry> log = {{-9999, -1, 1}, {240, 160, 0}};
  EXPECT_EQ(ScreenMask.MaskLog, log) << "filled, then the spot let through";
  EXPECT_EQ(ScreenMask.MaskLogNames.back(), "Picture/spotlight.png");
  // The event ran once: its own variable takes its page away as it starts.
  Passes(40);
  EXPECT_FALSE(RootInterpreter().Running()) << "not started again";
  EXPECT_EQ(Screen.tone.ToneCurrent, (ToneRgb{-178, -178, -178}));
}

}  // namespace
