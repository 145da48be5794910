// The demo's picture room in process: New game, the walk onto the room's door, the stand's
// event, then the shown pictures, the moved one at its target and the
// erased one gone.
#include <gtest/gtest.h>

#include "display/picture_list.h"
#include "map/game_map.h"
#include "support/demo_run.h"

namespace {

using PictureRoom = testsupport::DemoRun;

constexpr int kPictureRoomMap = 4;

TEST_F(PictureRoom, TheStandShowsMovesAndErasesItsPictures) {
  NewGame();
  // 16 passes a tile: down to row 11, left to column 4, down onto the door (4, 12).
  Passes(170, {{48, {DX_KEY_DOWN}}, {96, {DX_KEY_LEFT}}, {16, {DX_KEY_DOWN}}, {10, {}}});
  ASSERT_EQ(GameMap.mapId, kPictureRoomMap);
  // Up onto the stand's event at (10, 11): the touch on arrival starts it.
  Passes(30, {{26, {DX_KEY_UP}}, {4, {}}});
  for (int id : {1, 2, 100001, -5, 3, 4, 5, 6, 7, 8, 9}) {
    const Game_Picture* p = GamePictures.Find(id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_FALSE(p->erased) << id;
  }
  EXPECT_EQ(GamePictures.Find(1)->pattern, 6) << "the sheet at its pattern";
  Passes(40);
  const Game_Picture* moved = GamePictures.Find(2);
  ASSERT_NE(moved, nullptr);
  EXPECT_LE(moved->framesLeft, 0) << "the move ended";
  EXPECT_DOUBLE_EQ(moved->x, 300);
  EXPECT_DOUBLE_EQ(moved->y, 200);
  Passes(40);
  const Game_Picture* erased = GamePictures.Find(-5);
  EXPECT_TRUE(erased == nullptr || erased->erased) << "the delayed erase ran";
  EXPECT_NE(GamePictures.Find(1), nullptr);
}

}  // namespace
