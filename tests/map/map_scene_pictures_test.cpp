// The map scene's share of the pictures: bands to draw groups, the per-frame lists and the
// bindings to characters.
#include <gtest/gtest.h>

#include "display/picture_list.h"
#include "map/game_player.h"
#include "map/map_scene_pictures.h"
#include "map_test_support.h"

namespace {

class MapScenePicturesTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    MakeMap(4, 4, 1);
    GamePictures.pictures.resize(1);
    GamePictures.pictures[0].id = 7;
    GamePictures.RebuildIndex();
  }
  Game_Picture& Picture() { return GamePictures.pictures[0]; }
  // One frame's share: the lists emptied, the links refreshed, the bindings moved on.
  void Frame() {
    ClearMapPictureFrameLists();
    GameMap.UpdateLinkedObjects();
    UpdateMapPictureBindings();
  }
};

TEST_F(MapScenePicturesTest, BandsDrawTheirGroupsInTheMapOrder) {
  const int bands[] = {6, 5, 4, 3, 2, 0, 1};
  const int32_t groups[] = {-5, -2, -1, -4, -3, 0, 1};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(PictureGroupOfBand(bands[i]), groups[i]);
}

TEST_F(MapScenePicturesTest, SpriteBindingFollowsTheCharacterEachFrame) {
  GamePlayer.BindPicture(7, 2, 0);  // layer set 2: the sprites' layer
  Frame();
  EXPECT_TRUE(Picture().spriteBound);
  EXPECT_EQ(Picture().spriteCharacters, (std::vector<int32_t>{-2}));
  EXPECT_EQ(Picture().boundCharacter, -2);
  Frame();
  EXPECT_EQ(Picture().spriteCharacters, (std::vector<int32_t>{-2}));  // not gathered twice
  GamePlayer.BindPicture(7, -99, 0);  // unbound
  Frame();
  EXPECT_FALSE(Picture().spriteBound);
  EXPECT_TRUE(Picture().spriteCharacters.empty());
  EXPECT_EQ(Picture().boundCharacter, -1);
  EXPECT_EQ(Picture().boundLayer, -1);
}

TEST_F(MapScenePicturesTest, PictureOfAGoneCharacterIsUnbound) {
  Picture().boundCharacter = 55;  // no such event
  Picture().boundLayer = 1;
  Picture().attachMeasureKeys[55] = 0;
  Picture().attachedDraws[55] = {55, 0, 0, 0, 100};
  Frame();
  EXPECT_EQ(Picture().boundCharacter, -1);
  EXPECT_EQ(Picture().boundLayer, -1);
  EXPECT_TRUE(Picture().attachMeasureKeys.empty());
  EXPECT_TRUE(Picture().attachedDraws.empty());
}

}  // namespace
