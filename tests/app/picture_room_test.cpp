// The demo's picture room in process: New game, the walk onto the room's door, the stand's
// event, then the shown pictures, the sheet at its pattern, the text at its measured size,
// the moved one at its target, the erased one gone and the movie playing round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "map/game_map.h"
#include "map/game_player.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "support/demo_run.h"
#include "text/text_renderer.h"

namespace {

using PictureRoom = testsupport::DemoRun;

constexpr int kPictureRoomMap = 4;

TEST_F(PictureRoom, TheStandShowsMovesAndErasesItsPictures) {
  NewGame();
  // Down to row 11, left to column 4, down onto the door (4, 12).
  WalkTo(DX_KEY_DOWN, false, 22);
  WalkTo(DX_KEY_LEFT, true, 8);
  Passes(60, {{16, {DX_KEY_DOWN}}, {44, {}}});
  ASSERT_EQ(GameMap.mapId, kPictureRoomMap) << GamePlayer.x << "," << GamePlayer.y;
  // Up onto the stand's event at (10, 11): the touch on arrival starts it.
  WalkTo(DX_KEY_UP, false, 22);
  for (int id : {1, 2, 100001, -5, 3, 4, 5, 6, 7, 8, 9}) {
    const Game_Picture* p = GamePictures.Find(id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_FALSE(p->erased) << id;
  }
  EXPECT_EQ(GamePictures.Find(1)->pattern, 6) << "the sheet at its pattern";
  const Game_Picture& text = *GamePictures.Find(8);
  ASSERT_TRUE(text.isText);
  EXPECT_EQ(text.text.SourceText, "絵の部屋へようこそ");
  TextRenderer measure;
  measure.SourceText = text.text.SourceText;
  int w = 0, h = 0;
  measure.MeasureLines(w, h);
  EXPECT_GT(w, 0);
  EXPECT_EQ(text.width, w) << "the text picture has its measured size";
  EXPECT_EQ(text.height, h);
  const int movie = GamePictures.Find(9)->imageHandle;
  EXPECT_EQ(GamePictures.Find(9)->movieLoop, 1);
  EXPECT_EQ(DxGetMovieState(movie), 1);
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
  // The two-second movie, pass by pass: it advances, comes round to its start and plays on.
  int64_t latest = DxGetMovieTime(movie), furthest = latest;
  bool advanced = false, cameRound = false;
  for (int pass = 0; pass < 150 && !cameRound; ++pass) {
    Passes(1);
    const int64_t now = DxGetMovieTime(movie);
    advanced = advanced || now > latest;
    cameRound = now < latest;
    furthest = std::max(furthest, now);
    latest = now;
  }
  EXPECT_TRUE(advanced);
  EXPECT_TRUE(cameRound) << "the looping movie starts again (furthest " << furthest << " ms)";
  EXPECT_GT(furthest, 1500);
  Passes(10);
  EXPECT_EQ(DxGetMovieState(movie), 1) << "and plays on";
  EXPECT_GT(DxGetMovieTime(movie), latest);
}

}  // namespace
