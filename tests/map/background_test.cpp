// Panorama and fog: the name lines, the scroll per frame rate, the parallax and the four
// wrapped pieces on real pixels.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <utility>
#include <vector>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/frame_state.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "map/background.h"
#include "map_test_support.h"
#include "platform/dx.h"
#include "scene/map_scene.h"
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
  // Writes Data/<name>, w x h: a gradient (red by x, green by y) when `rgb` is negative,
  // else that solid colour.
  void WriteImage(const char* name, int w, int h, int rgb = -1) {
    const int soft = DxCreateSoftImage(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (rgb < 0)
          DxSetSoftImagePixel(soft, x, y, x * 4, y * 4, 9, 255);
        else
          DxSetSoftImagePixel(soft, x, y, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255);
      }
    ASSERT_EQ(DxSaveSoftImagePng((folder_ / "Data" / name).string(), soft), 0);
    DxDeleteSoftImage(soft);
  }
  // The panorama shown by file name: the layer loads it at its next draw.
  static BackgroundSettings ShowByName(BackgroundLayer& layer, const char* name) {
    BackgroundSettings s = PanoramaSettings();
    s.number = -2;
    s.fileName = name;
    s.changePending = 1;
    layer.Reset();
    layer.number = -2;
    return s;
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

// Speeds and views far beyond an image's size: only the place within one image width
// counts (a 64-pixel image wraps at 512 eighths), whatever the frames add up to.
TEST_F(BackgroundTest, ExtremeSpeedsAndViewsWrapWithinTheImage) {
  struct Case {
    bool fog;
    int unit, speed, parallax, displayX, frames, drawX8;
  } cases[] = {
      {false, 1, INT_MAX, 0, 0, 1, 511},
      {false, 1, INT_MAX, 0, 0, 2, 510},
      {false, 60, INT_MAX, 0, 0, 1, 511 * 60 % 512},
      {true, 1, INT_MAX, 0, 0, 3, 509},
      {false, 1, INT_MIN + 1, 0, 0, 2, 2},
      {false, 1, -1000, 0, 0, 5000, 192},
      {false, 1, 0, 1, INT_MAX, 1, 2},
      {false, 1, 0, -1, INT_MIN, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fog << " " << c.unit << " " << c.speed << " " << c.displayX);
    FrameUnit = c.unit;
    GameMap.displayX = c.displayX;
    BackgroundSettings s = c.fog ? FogSettings() : PanoramaSettings();
    s.scrollX = c.speed;
    s.parallax = c.parallax;
    BackgroundLayer layer(c.fog);
    Shown(layer);
    for (int i = 0; i < c.frames; ++i) layer.Update();
    EXPECT_EQ(layer.drawX8, c.drawX8);
    EXPECT_GE(layer.drawY8, 0);
  }
}

TEST_F(BackgroundTest, FourPiecesWrapTheImage) {
  WriteImage("far.png", 64, 64);
  BackgroundLayer layer(false);
  BackgroundSettings s = ShowByName(layer, "far.png");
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

// The fog's blend type and opacity over a grey ground: alpha (0 or less), additive (1),
// subtractive (2), multiplicative (3 or more); the opacity is limited to 0 .. 255.
TEST_F(BackgroundTest, FogBlendsByItsTypeAndOpacity) {
  WriteImage("mist.png", 64, 64, 0xC83C14);
  struct Case {
    int type, opacity, r, g, b;
  } cases[] = {
      {0, 128, 150, 80, 60},  {-3, 128, 150, 80, 60}, {0, 300, 200, 60, 20}, {0, -5, 100, 100, 100},
      {1, 255, 255, 160, 120}, {2, 255, 0, 40, 80},    {3, 255, 78, 24, 8},    {9, 255, 78, 24, 8},
  };
  for (const Case& c : cases) {
    BackgroundSettings s = FogSettings();
    s.number = -2;
    s.fileName = "mist.png";
    s.changePending = 1;
    LiveSystemSlots.value[64] = c.type;  // the fog's blend type and opacity
    LiveSystemSlots.value[65] = c.opacity;
    BackgroundLayer fog(true);
    fog.Reset();
    fog.number = -2;
    DxClearDrawScreen();
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxDrawRect(0, 0, 64, 64, DxPackColor(100, 100, 100), 1);
    fog.Draw();
    DxSetBlendMode(DX_BLEND_NONE, 255);
    const uint32_t px = DxGetPixel(30, 30);
    EXPECT_NEAR(int((px >> 16) & 255), c.r, 3) << "type " << c.type << " opacity " << c.opacity;
    EXPECT_NEAR(int((px >> 8) & 255), c.g, 3) << "type " << c.type << " opacity " << c.opacity;
    EXPECT_NEAR(int(px & 255), c.b, 3) << "type " << c.type << " opacity " << c.opacity;
  }
}

// A missing image by name is reported and shows nothing; number -1 hides a shown layer at
// the next draw.
TEST_F(BackgroundTest, MissingImagesShowNothingAndNumberMinusOneHides) {
  SceneNumber = 1;
  const ErrorReportHooks saved = ReportHooks;
  ReportHooks.waitForKey = nullptr;
  ReportHooks.presentBox = nullptr;
  LastErrorText.clear();
  BackgroundLayer layer(false);
  BackgroundSettings s = ShowByName(layer, "nowhere.png");
  DxClearDrawScreen();
  layer.Draw();
  EXPECT_EQ(layer.imageIndex, -1);
  EXPECT_NE(LastErrorText.find("nowhere.png"), std::string::npos) << LastErrorText;
  EXPECT_EQ(DxGetPixel(10, 10) & 0xFFFFFF, 0u);
  ReportHooks = saved;

  WriteImage("far.png", 64, 64, 0x285A8C);
  s.fileName = "far.png";
  s.changePending = 1;
  DxClearDrawScreen();
  layer.Draw();
  EXPECT_EQ(DxGetPixel(10, 10) & 0xFFFFFF, 0x285A8Cu);
  s.number = -1;
  DxClearDrawScreen();
  layer.Draw();
  EXPECT_EQ(layer.number, -1);
  EXPECT_EQ(DxGetPixel(10, 10) & 0xFFFFFF, 0u);
}

// Zoomed about its centre, each of the four pieces is stretched so that a point of the
// unzoomed layer at x lands at S * (x - cx) * Z / 100 + S * cx; with Z * S = 100 the layer
// is drawn at its own size. An image smaller than the screen is drawn once.
TEST_F(BackgroundTest, ZoomPlacesThePiecesAboutTheZoomCentre) {
  WriteImage("far.png", 64, 64);
  struct Case {
    int zoom, scale, cx, cy, ox, oy;
    std::vector<std::pair<int, int>> points;  // screen points the image covers
    std::vector<std::pair<int, int>> bare;    // screen points it leaves alone
  } cases[] = {
      {200, 1, 0, 0, 16, 8, {{10, 6}, {50, 6}, {10, 40}, {50, 40}}, {}},
      {200, 1, 32, 32, 40, 40, {{10, 10}, {56, 10}, {10, 56}, {56, 56}}, {}},
      {50, 2, 0, 0, 16, 8, {{10, 6}, {20, 3}, {2, 30}, {40, 50}}, {}},
      {50, 1, 0, 0, 0, 0, {{10, 10}, {20, 5}, {3, 28}}, {{40, 10}, {10, 40}, {50, 50}}},
  };
  const int savedScale = ScreenScale;
  for (const Case& c : cases) {
    BackgroundLayer layer(false);
    ShowByName(layer, "far.png");
    layer.Draw();
    ASSERT_GE(layer.imageIndex, 0);
    GameMap.zoomPercent = c.zoom;
    GameMap.zoomCenterX = c.cx;
    GameMap.zoomCenterY = c.cy;
    ScreenScale = c.scale;
    layer.drawX8 = c.ox * 8;
    layer.drawY8 = c.oy * 8;
    DxClearDrawScreen();
    layer.Draw();
    ScreenScale = savedScale;
    const double factor = c.scale * c.zoom / 100.0;
    auto unzoomed = [&](int screen, int centre) {
      const double at = c.zoom * c.scale == 100 ? screen + 0.5 : (screen + 0.5 - c.scale * centre) / factor + centre;
      return static_cast<int>(at);
    };
    for (const auto& [X, Y] : c.points) {
      const int ix = ((unzoomed(X, c.cx) - c.ox) % 64 + 64) % 64, iy = ((unzoomed(Y, c.cy) - c.oy) % 64 + 64) % 64;
      const uint32_t px = DxGetPixel(X, Y);
      EXPECT_NEAR(int((px >> 16) & 255), ix * 4, 4) << "zoom " << c.zoom << " at " << X << "," << Y;
      EXPECT_NEAR(int((px >> 8) & 255), iy * 4, 4) << "zoom " << c.zoom << " at " << X << "," << Y;
      EXPECT_EQ(int(px & 255), 9);
    }
    for (const auto& [X, Y] : c.bare) EXPECT_NE(int(DxGetPixel(X, Y) & 255), 9) << X << "," << Y;
  }
  GameMap.zoomPercent = 100;
  GameMap.zoomCenterX = GameMap.zoomCenterY = 0;
}

// Zoomed, an offset of half a pixel or more (4 to 7 eighths) is raised to a whole pixel
// and kept; a smaller one stays.
TEST_F(BackgroundTest, ZoomRaisesHalfPixelOffsets) {
  WriteImage("far.png", 16, 16, 0);
  BackgroundLayer layer(false);
  ShowByName(layer, "far.png");
  layer.Draw();
  struct Case {
    int zoom, x8, y8, wantX8, wantY8;
  } cases[] = {{200, 5, 3, 8, 3}, {200, 4, 7, 8, 8}, {100, 5, 6, 5, 6}};
  for (const Case& c : cases) {
    GameMap.zoomPercent = c.zoom;
    layer.drawX8 = c.x8;
    layer.drawY8 = c.y8;
    layer.Draw();
    EXPECT_EQ(layer.drawX8, c.wantX8) << c.zoom << " " << c.x8;
    EXPECT_EQ(layer.drawY8, c.wantY8) << c.zoom << " " << c.y8;
  }
  GameMap.zoomPercent = 100;
}

}  // namespace

namespace {

// The parallax divisors live in the screen-and-sound record, which saves them; the map
// view's rebuild on a map change sets the fog's to 0, the reload after a load keeps it.
TEST_F(BackgroundTest, ParallaxDivisorsAreSavedAndTheReloadKeepsTheFogs) {
  PanoramaSettings().parallax = 3;
  FogSettings().parallax = 4;
  EXPECT_EQ(GameMap.motion.PanoramaFollow, 3);
  EXPECT_EQ(GameMap.motion.FogFollow, 4);
  MapSceneView().Rebuild(true);
  EXPECT_EQ(FogSettings().parallax, 4);
  MapSceneView().Rebuild();
  EXPECT_EQ(FogSettings().parallax, 0);
  EXPECT_EQ(PanoramaSettings().parallax, 3);
  MapSceneView().tilemap.reset();
}

}  // namespace
