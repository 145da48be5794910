// The map scene's share of the pictures: bands to draw groups, the per-frame lists and the
// bindings to characters.
#include <gtest/gtest.h>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_sound.h"
#include "map/game_player.h"
#include "map/map_test_support.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "scene/map_scene.h"
#include "scene/map_scene_pictures.h"
#include "scene/scene.h"
#include "support/headless_kit.h"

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

// A bound picture draws nothing in its band; its band draw answers whether the sprites of
// its characters are to draw it now.
TEST_F(MapScenePicturesTest, BandDrawOfABoundPictureAnswersForItsSprites) {
  struct Case {
    int32_t boundLayer;
    bool spriteBound, drawingAttached, draw, answer;
  };
  const Case cases[] = {
      {3, true, false, true, true},     // the sprites draw it
      {3, false, false, true, false},   // bound, but to no sprite this frame
      {1, true, true, true, false},     // drawn by a sprite right now
      {3, true, false, false, false},   // only measured
      {-1, true, false, true, false},   // not bound: drawn by its band
  };
  Picture().notReady = false;
  for (const Case& c : cases) {
    Picture().boundLayer = c.boundLayer;
    Picture().spriteBound = c.spriteBound;
    Picture().drawingAttached = c.drawingAttached;
    EXPECT_EQ(Picture().Draw(c.draw), c.answer) << c.boundLayer << c.spriteBound << c.drawingAttached << c.draw;
  }
}

TEST_F(MapScenePicturesTest, BandWalkHasTheSpritesDrawABoundPicture) {
  Picture().notReady = false;
  GamePictures.bandLists[0] = {7};
  GamePlayer.BindPicture(7, 2, 0);  // layer set 2: the sprites' layer
  Frame();
  DrawMapPictureBand(0);
  EXPECT_EQ(Picture().attachedDraws.count(GamePlayer.id), 1u) << "drawn where the player carries it";
  GamePlayer.BindPicture(7, -99, 0);
  Frame();
  DrawMapPictureBand(0);
  EXPECT_TRUE(Picture().attachedDraws.empty());
}

// A whole frame of the map scene with pictures in three bands under a lightening tone.
class MapScenePictureFrameTest : public MapTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    MapTest::SetUp();
    MakeMap(2, 2, 1);
    SceneNumber = 1;
    GameDataVersion = 340;
  }
  void TearDown() override {
    GamePictures.Clear(false);
    for (int h : images_) DxCloseHandle(h);
    MapSceneView().tilemap.reset();
    MapTest::TearDown();
  }
  void Add(int32_t id, int x, int r, int g, int b) {
    const int soft = DxCreateSoftImage(16, 16);
    for (int yy = 0; yy < 16; ++yy)
      for (int xx = 0; xx < 16; ++xx) DxSetSoftImagePixel(soft, xx, yy, r, g, b, 255);
    const int image = DxCreateImageFromSoftImage(soft);
    DxDeleteSoftImage(soft);
    images_.push_back(image);
    Game_Picture p;
    p.id = id;
    p.imageHandle = image;
    p.cellHandles = {image};
    p.width = p.widthFrom = p.height = p.heightFrom = 16;
    p.x = p.xFrom = x;
    p.opacity = p.opacityFrom = 255;
    p.sourceKind = -1;
    p.notReady = false;
    auto at = std::lower_bound(GamePictures.pictures.begin(), GamePictures.pictures.end(), id,
                               [](const Game_Picture& q, int32_t v) { return q.id < v; });
    GamePictures.pictures.insert(at, p);
    GamePictures.RebuildIndex();
  }
  static std::array<int, 3> Pixel(int x, int y) {
    const uint32_t v = DxGetPixel(x, y);
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }
  std::vector<int> images_;
};

TEST_F(MapScenePictureFrameTest, NegativeBandsLieUnderTheToneGroupOneOverGroupZero) {
  Screen.tone.ToneCurrent = {100, 0, 0};
  Add(-1, 0, 100, 100, 100);     // under the tone: its lightening adds to it
  Add(5, 20, 100, 100, 100);     // group 0, after the tone
  Add(6, 40, 0, 0, 200);         // group 0 ...
  Add(100000, 44, 0, 200, 0);    // ... under group 1
  SceneTiming.drawThisFrame = true;
  UpdateMapScene();
  DxSetRenderTarget(0);
  const auto under = Pixel(4, 4), over = Pixel(24, 4), top = Pixel(50, 4), zero = Pixel(41, 4);
  EXPECT_NEAR(under[0], 200, 3);
  EXPECT_NEAR(under[1], 100, 3);
  EXPECT_NEAR(over[0], 100, 3);
  EXPECT_NEAR(top[1], 200, 3);
  EXPECT_NEAR(top[2], 0, 3);
  EXPECT_NEAR(zero[2], 200, 3);
}

}  // namespace
