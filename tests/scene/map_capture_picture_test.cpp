// A picture of the map capture: the map scene captures the drawn map before the pictures and
// the picture shows that capture, a fresh one each time it is shown again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_sound.h"
#include "map/map_test_support.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "scene/map_scene.h"
#include "scene/scene.h"
#include "support/headless_kit.h"

namespace {

class MapCapturePictureTest : public MapTest {
 protected:
  // Every test in the suite draws on one 64 x 64 headless screen, started once and shut down after
  // the last test.
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    MapTest::SetUp();
    MakeMap(2, 2, 1);
    SceneNumber = 1;
    GameDataVersion = 340;
  }
  // The map scene creates the capture images and soft images itself, so each is released here and
  // reset to -1, the value the next test reads as no capture.
  void TearDown() override {
    GamePictures.Clear(true);
    for (int h : images_) DxCloseHandle(h);
    ScreenCaptureHandles& c = Screen.captures.handles;
    for (int32_t* image : {&c.ScreenCaptureImage, &c.MapCaptureImage}) {
      if (*image != -1) DxCloseHandle(*image);
      *image = -1;
    }
    for (int32_t* soft : {&c.ScreenCaptureSoftImage, &c.MapCaptureSoftImage}) {
      if (*soft != -1) DxDeleteSoftImage(*soft);
      *soft = -1;
    }
    MapSceneView().tilemap.reset();
    MapTest::TearDown();
  }
  // Picture -1, a 16 x 16 square of one colour at the top-left: it lies in the map's bands,
  // so the map capture holds it.
  void MapSquare(int r, int g, int b) {
    const int soft = DxCreateSoftImage(16, 16);
    for (int yy = 0; yy < 16; ++yy)
      for (int xx = 0; xx < 16; ++xx) DxSetSoftImagePixel(soft, xx, yy, r, g, b, 255);
    const int image = DxCreateImageFromSoftImage(soft);
    DxDeleteSoftImage(soft);
    images_.push_back(image);
    // A second call on an existing picture -1 swaps in the new image, so the map changes under the
    // same picture.
    if (Game_Picture* p = GamePictures.Find(-1)) {
      p->imageHandle = image;
      p->cellHandles = {image};
      return;
    }
    Game_Picture p;
    p.id = -1;
    p.imageHandle = image;
    p.cellHandles = {image};
    p.width = p.widthFrom = p.height = p.heightFrom = 16;
    p.opacity = p.opacityFrom = 255;
    p.sourceKind = -1;
    p.notReady = false;
    // Inserted at the front, ahead of the pictures with higher ids, then the index is rebuilt so
    // Find(-1) sees it.
    GamePictures.pictures.insert(GamePictures.pictures.begin(), p);
    GamePictures.RebuildIndex();
  }
  // Picture 5: the capture's top-left 32 x 32 pixels, at (32, 0).
  static void ShowCapture() {
    PictureShowRequest r;
    // The cut takes pixels 0 to 32 on each axis, which is why the shown picture measures 32 x 32.
    r.source = "<CUT/X0-32/Y0-32><MAP_SCREENSHOT>";
    // The colour packs 100 into each of the three channels; at x = 32, screen pixel (36, 4) shows
    // capture pixel (4, 4), inside the 16 x 16 square, and (52, 4) shows (20, 4), beside it.
    r.show = {.divisionsX = 1, .divisionsY = 1, .x = 32, .pattern = 1, .opacity = 255, .zoomX = 100,
              .zoomY = 100, .colour = 100 * 65536 + 100 * 256 + 100};
    GamePictures.Show(5, 5, r, false);
  }
  static void Frame() {
    // Without this flag the pass would not draw and no capture would be taken.
    SceneTiming.drawThisFrame = true;
    UpdateMapScene();
    // Back to the screen, so DxGetPixel reads what the frame drew.
    DxSetRenderTarget(0);
  }
  static std::array<int, 3> Pixel(int x, int y) {
    // The pixel is read as 0xRRGGBB; for example 0xDC0000 gives {220, 0, 0}.
    const uint32_t v = DxGetPixel(x, y);
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }
  std::vector<int> images_;
};

TEST_F(MapCapturePictureTest, PictureShowsTheMapAsDrawnAndAFreshCaptureWhenShownAgain) {
  MapSquare(220, 0, 0);
  ShowCapture();
  // Showing only requests the capture; the next frame takes it and clears the flag.
  ASSERT_EQ(GamePictures.Find(5)->capturePending, 1);
  Frame();
  const Game_Picture& p = *GamePictures.Find(5);
  EXPECT_EQ(p.capturePending, 0);
  EXPECT_EQ(p.width, 32);
  EXPECT_EQ(p.height, 32);
  auto square = Pixel(36, 4), beside = Pixel(52, 4);
  EXPECT_NEAR(square[0], 220, 3) << "the map's square in the capture";
  EXPECT_NEAR(square[1], 0, 3);
  EXPECT_NEAR(beside[0], 0, 3) << "the empty map beside it";

  // The map changes: the picture keeps its capture until it is shown again.
  MapSquare(0, 200, 0);
  Frame();
  EXPECT_NEAR(Pixel(36, 4)[0], 220, 3);
  // Showing again requests a new capture, taken in the next frame.
  ShowCapture();
  Frame();
  square = Pixel(36, 4);
  EXPECT_NEAR(square[0], 0, 3) << "shown again: the capture of this frame";
  EXPECT_NEAR(square[1], 200, 3);
}

TEST_F(MapCapturePictureTest, NoCaptureIsTakenUntilAPictureShowsIt) {
  MapSquare(0, 0, 210);
  // Two frames with no picture asking for the capture leave both capture handles at -1.
  Frame();
  Frame();
  const ScreenCaptureHandles& c = Screen.captures.handles;
  EXPECT_EQ(c.MapCaptureImage, -1) << "no picture shows the capture: the screen is not read back";
  EXPECT_EQ(c.MapCaptureSoftImage, -1);
  ShowCapture();
  Frame();
  const auto square = Pixel(36, 4);
  EXPECT_NEAR(square[2], 210, 3) << "shown later: the capture of its own frame";
  EXPECT_NEAR(square[0], 0, 3);
  EXPECT_NE(c.MapCaptureImage, -1);
}

}  // namespace
