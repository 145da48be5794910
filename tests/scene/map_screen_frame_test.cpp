// The map scene's frame with the screen's state: the reload after a loaded save puts the
// scaled full screen back when the game shows in it (a windowed game stays as it is), and a
// repeated transition's first pass covers the map: the old screen gives way to a blank one,
// which is kept for the second pass over the new map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/display_state.h"
#include "display/scene_requests.h"
#include "display/screen.h"
#include "gamedata/screen_size.h"
#include "map/map_test_support.h"
#include "platform/dx.h"
#include "platform/dx_system.h"
#include "scene/map_scene.h"
#include "scene/map_scene_seams.h"
#include "scene/scene.h"
#include "sound_input/game_ini_settings.h"
#include "support/headless_kit.h"

namespace {

class MapScreenFrameTest : public MapTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 48); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    MapTest::SetUp();
    MakeMap(4, 4, 1);
    SceneNumber = 1;
    ScreenWidth = 64;
    ScreenHeight = 48;
  }
  void TearDown() override {
    SetSeamSpy(nullptr);
    Screen.ReleaseBuffers();
    MapSceneView().tilemap.reset();
    MapTest::TearDown();  // leaves the scaled mode
    dxtest::UseFakeDesktop(false);
    GameIni.WindowModeFlag = 1;
  }
};

TEST_F(MapScreenFrameTest, AReloadAppliesTheScaledFullScreenAgain) {
  struct Case {
    int windowMode;
    int screenW, screenH;  // the kit's screen after the reload
    bool scaled;
  } cases[] = {
      {0, 400, 300, true},   // full screen: again, on the monitor of now
      {1, 64, 48, false},    // windowed: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowMode);
    GameIni.WindowModeFlag = c.windowMode;
    dxtest::UseFakeDesktop(true, 320, 240);
    if (c.windowMode == 0) GameDisplay.SetScaledFullScreen(true, false);
    // The window went to another monitor, and a save was loaded.
    dxtest::UseFakeDesktop(true, 400, 300);
    SceneRequests.reloadPending = true;
    UpdateMapScene();
    EXPECT_FALSE(SceneRequests.reloadPending);
    EXPECT_EQ(GameDisplay.ScaledFullScreenOn != 0, c.scaled);
    int w = 0, h = 0;
    DxGetScreenSize(&w, &h);
    EXPECT_EQ(w, c.screenW);
    EXPECT_EQ(h, c.screenH);
    if (c.scaled) {
      EXPECT_EQ(GameDisplay.MonitorWidth, 400);
      ASSERT_EQ(DxGetImageSize(GameDisplay.GameBuffer, &w, &h), 0);
      EXPECT_EQ(w, 64) << "the game's own size";
      EXPECT_EQ(DxGetRenderTarget(), GameDisplay.GameBuffer) << "the frame draws into the buffer";
    } else {
      EXPECT_EQ(GameDisplay.GameBuffer, -1);
    }
    if (GameDisplay.ScaledFullScreenOn != 0) GameDisplay.SetScaledFullScreen(false, false);
  }
}

uint32_t Red(uint32_t p) { return (p >> 16) & 255; }

TEST_F(MapScreenFrameTest, ARepeatedTransitionCoversTheMapThroughItsFirstPass) {
  std::vector<std::string> calls;
  SetSeamSpy([&calls](const char* name) { calls.emplace_back(name); });
  auto drewMap = [&calls] { return std::count(calls.begin(), calls.end(), "DrawPictureBand") > 0; };
  auto frame = [&calls] {
    calls.clear();
    SceneTiming.drawThisFrame = true;
    UpdateMapScene();
    DxSetRenderTarget(-2);
    return DxGetPixel(8, 8);
  };
  // The old screen is red; the transfer's transition of type 2 starts at once.
  Screen.CreateBuffers();
  Screen.SetTransition(-1, 10, false);
  DxSetRenderTarget(-2);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawRect(0, 0, 64, 48, DxPackColor(240, 0, 0), 1);
  Screen.TransitionStartPending = 1;
  ASSERT_TRUE(Screen.ExecuteTransition());
  EXPECT_TRUE(TransitionCoversMap());

  EXPECT_NEAR(Red(frame()), 240 * 9 / 10, 3) << "the old screen over a blank one";
  EXPECT_FALSE(drewMap()) << "nothing of the map while covered";
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_NEAR(Red(frame()), 240 * 4 / 10, 3);
  while (Screen.TransitionStartPending != 0) frame();
  EXPECT_FALSE(TransitionCoversMap()) << "the second pass shows the map";
  EXPECT_EQ(Screen.TransitionRunning, 1);
  EXPECT_EQ(Red(frame()), 0u) << "from the kept blank screen";
  EXPECT_TRUE(drewMap());
  while (Screen.TransitionRunning != 0) frame();
}

}  // namespace
