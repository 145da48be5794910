// Panorama and fog: the name lines, the scroll per frame rate, the parallax and the four
// wrapped pieces on real pixels.
#include <gtest/gtest.h>

#include <filesystem>

#include "display/game_screen_sound.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "map/background.h"
#include "map/map_scene.h"
#include "map/map_units.h"
#include "map_test_support.h"
#include "platform/dx.h"
#include "support/headless_kit.h"

namespace {

class BackgroundTest : public MapTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    MapTest::SetUp();
    MakeMap(4, 4);
    folder_ = testsupport::MakeScratchFolder("background");
    std::filesystem::create_directories(folder_ / "Data");
    GameFolder = folder_.string() + "/";
    DataFolderPath = "Data/";
  }
  void TearDown() override {
    FrameUnit = 1;
    ClearImageCache();
    GameFolder.clear();
    testsupport::RemoveScratchFolder(folder_);
    MapTest::TearDown();
  }
  // A shown layer of a 64 x 64 image, without loading one.
  static void Shown(BackgroundLayer& layer) {
    layer.number = 0;
    layer.imageIndex = 0;
    layer.width = layer.height = 64;
  }
  std::filesystem::path folder_;
};

TEST_F(BackgroundTest, NameLinesCarryTheScrollSettings) {
  struct Case {
    const char* text;
    const char* name;
    int x, y, parallax;
  } cases[] = {
      {"far.png\r\n8\r\n0\r\n2", "far.png", 8, 0, 2},
      {"far.png\n1\n2\n5000", "far.png", 1, 2, 999},
      {"far.png\n1\n2\n-5000", "far.png", 1, 2, -999},
      {"far.png", "far.png", 7, 7, 7},  // one line: the settings stay
  };
  for (const Case& c : cases) {
    BackgroundSettings s = PanoramaSettings();
    s.fileName = c.text;
    s.scrollX = s.scrollY = s.parallax = 7;
    ApplyBackgroundNameLines(s);
    EXPECT_EQ(s.fileName, c.name);
    EXPECT_EQ(s.scrollX, c.x) << c.text;
    EXPECT_EQ(s.scrollY, c.y) << c.text;
    EXPECT_EQ(s.parallax, c.parallax) << c.text;
  }
}

TEST_F(BackgroundTest, LowerFrameRatesDoubleThePanoramaAndHalveTheFog) {
  struct Case {
    int unit, panorama8, fog8;
  } cases[] = {{1, 8, 8}, {2, 16, 4}};
  for (const Case& c : cases) {
    FrameUnit = c.unit;
    PanoramaSettings().scrollX = 8;
    FogSettings().scrollX = 8;
    BackgroundLayer panorama(false), fog(true);
    Shown(panorama);
    Shown(fog);
    panorama.Update();
    fog.Update();
    EXPECT_EQ(panorama.drawX8, c.panorama8) << c.unit;
    EXPECT_EQ(fog.drawX8, c.fog8) << c.unit;
  }
}

TEST_F(BackgroundTest, ParallaxMovesWithTheView) {
  GameMap.displayX = 400;  // 100 pixels
  struct Case {
    int parallax, drawX8;
  } cases[] = {{0, 0}, {1, 512 - 800 % 512}, {2, 512 - 400}};
  for (const Case& c : cases) {
    PanoramaSettings().parallax = c.parallax;
    BackgroundLayer layer(false);
    Shown(layer);
    layer.Update();
    EXPECT_EQ(layer.drawX8, c.drawX8) << c.parallax;
  }
}

TEST_F(BackgroundTest, FourPiecesWrapTheImage) {
  const int soft = DxCreateSoftImage(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) DxSetSoftImagePixel(soft, x, y, x * 4, y * 4, 9, 255);
  ASSERT_EQ(DxSaveSoftImagePng((folder_ / "Data/far.png").string(), soft), 0);
  DxDeleteSoftImage(soft);
  BackgroundSettings s = PanoramaSettings();
  s.number = -2;
  s.fileName = "far.png";
  s.changePending = 1;
  BackgroundLayer layer(false);
  layer.Reset();
  layer.number = -2;
  DxClearDrawScreen();
  layer.Draw();
  ASSERT_GE(layer.imageIndex, 0);
  EXPECT_EQ(s.number, -2);
  layer.drawX8 = 16 * 8;
  layer.drawY8 = 8 * 8;
  DxClearDrawScreen();
  layer.Draw();
  // Screen (x, y) shows image ((x - 16) mod 64, (y - 8) mod 64).
  const int points[][2] = {{2, 3}, {20, 3}, {2, 30}, {40, 50}};
  for (const auto& p : points) {
    const int ix = (p[0] - 16 + 64) % 64, iy = (p[1] - 8 + 64) % 64;
    const uint32_t px = DxGetPixel(p[0], p[1]);
    EXPECT_EQ(int((px >> 16) & 255), ix * 4) << p[0] << "," << p[1];
    EXPECT_EQ(int((px >> 8) & 255), iy * 4) << p[0] << "," << p[1];
  }
}

}  // namespace

namespace {

// The parallax divisors live in the screen-and-sound record, which saves them; the map
// view's rebuild on a map change sets the fog's to 0, the reload after a load keeps it.
TEST_F(BackgroundTest, ParallaxDivisorsAreSavedAndTheReloadKeepsTheFogs) {
  PanoramaSettings().parallax = 3;
  FogSettings().parallax = 4;
  EXPECT_EQ(LiveScreenSound.PanoramaFollow, 3);
  EXPECT_EQ(LiveScreenSound.FogFollow, 4);
  MapSceneView().Rebuild(true);
  EXPECT_EQ(FogSettings().parallax, 4);
  MapSceneView().Rebuild();
  EXPECT_EQ(FogSettings().parallax, 0);
  EXPECT_EQ(PanoramaSettings().parallax, 3);
  MapSceneView().tilemap.reset();
}

}  // namespace
