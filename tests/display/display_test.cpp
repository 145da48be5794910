// The display on the headless kit: the scaled full screen on fixed monitor sizes in pixels
// (black bars, the game's image in place), forced or not, the pointer mapped back, the
// main window's messages and the monitor list.
#include <gtest/gtest.h>

#include "display/display_state.h"
#include "gamedata/screen_size.h"
#include "platform/dx.h"
#include "platform/dx_system.h"
#include "sound_input/input.h"
#include "support/game_state_fixture.h"
#include "support/headless_kit.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb Pixel(int x, int y) {
  const uint32_t p = DxGetPixel(x, y);
  return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

class DisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(640, 480); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    testsupport::ResetWorld();
    ScreenWidth = 640;
    ScreenHeight = 480;
  }
  void TearDown() override {
    ResetGameState();  // leaves the scaled mode
    dxtest::UseFakeDesktop(false);
    dxtest::SetScriptedMonitors(false);
    dxtest::SetScriptedMousePosition(false);
    DxSetMainWindowHook(nullptr);
    dxtest::ClearWindowClose();
  }
  // One frame of the game: red with a green 16 x 16 block in its top-left corner.
  static void DrawGameFrame() {
    GameDisplay.SelectDrawTarget(true);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxDrawRect(0, 0, 640, 480, DxPackColor(200, 0, 0), 1);
    DxDrawRect(0, 0, 16, 16, DxPackColor(0, 200, 0), 1);
  }
};

// The frames are checked as the window shows them. The monitors are smaller than the window
// the kit was started with: the off-screen video driver's window keeps the buffer it was
// made with, so only such sizes can be read back.
TEST_F(DisplayTest, ScaledFullScreenShowsTheGameBetweenBlackBars) {
  struct Case {
    int mw, mh;
    MonitorFit fit;
    int barX, barY;  // a pixel in a bar
  } cases[] = {
      {480, 270, {60, 0, 420, 270}, 30, 135},  // side bars
      {320, 256, {0, 8, 320, 248}, 160, 4},    // bands above and below
      {320, 240, {0, 0, 320, 240}, -1, -1},    // no bars
  };
  ScreenWidth = 160;
  ScreenHeight = 120;
  dxtest::KeepPresentedFrames(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mw);
    dxtest::UseFakeDesktop(true, c.mw, c.mh);
    GameDisplay.SetScaledFullScreen(true, false);
    ASSERT_EQ(GameDisplay.ScaledFullScreenOn, 1);
    EXPECT_EQ(GameDisplay.MonitorWidth, c.mw);
    EXPECT_EQ(WindowMaximised, 1);
    int w = 0, h = 0;
    DxGetScreenSize(&w, &h);
    EXPECT_EQ(w, c.mw) << "the kit's screen takes the monitor's size";
    EXPECT_EQ(h, c.mh);
    ASSERT_EQ(DxGetImageSize(GameDisplay.GameBuffer, &w, &h), 0);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    DxGetWindowClientSize(&w, &h);
    EXPECT_EQ(w, c.mw);
    EXPECT_EQ(h, c.mh);
    EXPECT_EQ(DxGetWindowStacking(), 3);
    EXPECT_EQ(FitGameToMonitor(160, 120, c.mw, c.mh), c.fit);

    // The window first shows white all over: every pixel of it is written by the present.
    DxSetRenderTarget(-2);
    DxClearDrawScreen();
    DxDrawRect(0, 0, c.mw, c.mh, DxPackColor(255, 255, 255), 1);
    DxPresent();
    DrawGameFrame();
    GameDisplay.Present();
    EXPECT_EQ(DxGetRenderTarget(), GameDisplay.GameBuffer) << "the next frame draws into the buffer";
    const auto shown = [](int x, int y) { return dxtest::PresentedPixel(x, y); };
    if (c.barX >= 0) {
      EXPECT_EQ(shown(c.barX, c.barY), 0u) << "bar";
    }
    EXPECT_EQ(shown(c.fit.x1 + 2, c.fit.y1 + 2), 0x00C800u) << "the game's corner at the fit's corner";
    EXPECT_EQ(shown((c.fit.x1 + c.fit.x2) / 2, (c.fit.y1 + c.fit.y2) / 2), 0xC80000u);
    EXPECT_EQ(shown(c.fit.x2 - 1, c.fit.y2 - 1), 0xC80000u) << "the image reaches the fit's far edge";
    if (c.fit.x1 > 0) {
      EXPECT_EQ(shown(c.fit.x1 - 1, c.fit.y1 + 2), 0u);
      EXPECT_EQ(shown(c.fit.x2, c.fit.y2 - 1), 0u);
      EXPECT_EQ(shown(c.mw - 1, c.mh - 1), 0u);
    }
    if (c.fit.y1 > 0) {
      EXPECT_EQ(shown(c.fit.x1 + 2, c.fit.y1 - 1), 0u);
      EXPECT_EQ(shown(c.fit.x2 - 1, c.fit.y2), 0u);
      EXPECT_EQ(shown(c.mw - 1, c.mh - 1), 0u);
    }
    // The draw state a present leaves: no draw area, no tint, the plain blend.
    DxSetDrawArea(0, 0, 1, 1);
    DxSetDrawTint(10, 20, 30);
    GameDisplay.Present();
    DxClearDrawScreen();
    DxDrawRect(0, 0, 160, 120, DxPackColor(0, 0, 200), 1);
    GameDisplay.Present();
    EXPECT_EQ(shown(c.fit.x2 - 1, c.fit.y2 - 1), 0x0000C8u);

    // Back to the window: the game's size, the last frame kept, the buffer gone.
    GameDisplay.SetScaledFullScreen(false, false);
    EXPECT_EQ(GameDisplay.ScaledFullScreenOn, 0);
    EXPECT_EQ(GameDisplay.GameBuffer, -1);
    EXPECT_EQ(WindowMaximised, 0);
    DxGetScreenSize(&w, &h);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    EXPECT_EQ(DxIsWindowResizable(), 1);
    EXPECT_EQ(DxGetWindowStacking(), 0);
    EXPECT_EQ(Pixel(2, 2), (Rgb{0, 0, 200})) << "the last frame";
  }
  dxtest::KeepPresentedFrames(false);
}

TEST_F(DisplayTest, SwitchingOnTwiceNeedsForceAndForceLeavesTheWindowStyle) {
  dxtest::UseFakeDesktop(true, 1920, 1080);
  GameDisplay.SetScaledFullScreen(true, false);
  EXPECT_EQ(DxIsWindowResizable(), 0);
  const int buffer = GameDisplay.GameBuffer;
  DxSetWindowStyle(7);  // resizable again, as a function key might leave it
  DxSetWindowScale(2.0);
  GameDisplay.SetScaledFullScreen(true, false);
  EXPECT_EQ(GameDisplay.GameBuffer, buffer) << "nothing the second time";
  dxtest::UseFakeDesktop(true, 1280, 1024);
  GameDisplay.SetScaledFullScreen(true, true);
  EXPECT_NE(GameDisplay.GameBuffer, buffer) << "forced: made again";
  EXPECT_EQ(GameDisplay.MonitorWidth, 1280);
  int w = 0, h = 0;
  DxGetScreenSize(&w, &h);
  EXPECT_EQ(w, 1280);
  DxGetWindowClientSize(&w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 1024);
  EXPECT_EQ(DxIsWindowResizable(), 1) << "style and resizability untouched";
  double sx = 0, sy = 0;
  DxGetWindowScale(&sx, &sy);
  EXPECT_EQ(sx, 2.0) << "scale untouched";
  DxSetWindowScale(1.0);
  // Off when already off does nothing without force.
  GameDisplay.SetScaledFullScreen(false, false);
  const int w0 = GameDisplay.MonitorWidth;
  dxtest::UseFakeDesktop(true, 800, 600);
  GameDisplay.SetScaledFullScreen(false, false);
  EXPECT_EQ(GameDisplay.MonitorWidth, w0);
}

TEST_F(DisplayTest, ThePointerMapsBackToTheGameScreen) {
  struct Case {
    bool on;
    int mx, my, gx, gy;
  } cases[] = {
      {true, 240, 0, 0, 0}, {true, 1679, 1079, 639, 479}, {true, 960, 540, 320, 240}, {false, 5, 6, 5, 6},
  };
  dxtest::UseFakeDesktop(true, 1920, 1080);
  for (const Case& c : cases) {
    GameDisplay.SetScaledFullScreen(c.on, false);
    dxtest::SetScriptedMousePosition(true, c.mx, c.my);
    int x = 0, y = 0;
    GameDisplay.MapMousePoint(&x, &y);
    EXPECT_EQ(x, c.gx) << c.mx;
    EXPECT_EQ(y, c.gy) << c.my;
  }
  GameDisplay.SetScaledFullScreen(true, false);
  dxtest::SetScriptedMousePosition(true, 100, 0);
  int x = 0, y = 0;
  GameDisplay.MapMousePoint(&x, &y);
  EXPECT_LT(x, 0) << "over the left bar";
  // The input poll reads the pointer as the display shows the screen: game pixels on the monitor too.
  dxtest::SetScriptedMousePosition(true, 960, 540);
  dxtest::PushKeyState({});
  dxtest::PushMouseState(0);
  PollInput(GameDisplay.ShownOn());
  EXPECT_EQ(InputState.MouseX, 320);
  EXPECT_EQ(InputState.MouseY, 240);
  dxtest::ClearScriptedInput();
}

TEST_F(DisplayTest, WindowMessagesMaximiseRestoreAndABlockedClose) {
  DxSetMainWindowHook(MainWindowHook);
  dxtest::PushWindowMessage(DX_WINDOW_MAXIMISED);
  ASSERT_EQ(DxPumpMessages(), 0);
  EXPECT_EQ(WindowMaximised, 1);
  dxtest::PushWindowMessage(DX_WINDOW_RESTORED);
  ASSERT_EQ(DxPumpMessages(), 0);
  EXPECT_EQ(WindowMaximised, 0);

  WindowCloseBlocked = 1;
  dxtest::PushWindowMessage(DX_WINDOW_CLOSE);
  EXPECT_EQ(DxPumpMessages(), 0) << "blocked: the game goes on";
  EXPECT_EQ(DxIsWindowClosing(), 0);
  WindowCloseBlocked = 0;
  dxtest::PushWindowMessage(DX_WINDOW_CLOSE);
  EXPECT_NE(DxPumpMessages(), 0) << "the close ends the game";
}

TEST_F(DisplayTest, TheMonitorListKeepsWhatFits) {
  const std::vector<DxMonitorRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}, {-800, 0, 0, 600}};
  dxtest::SetScriptedMonitors(true, monitors);
  MonitorList list(2);
  EnumerateMonitors(list);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.rects[1], monitors[1]);
  EXPECT_TRUE(AddMonitor(list, monitors[2])) << "a full list still goes on";
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.rects[0], monitors[0]);
  dxtest::SetScriptedMonitors(false);
  MonitorList real;
  EnumerateMonitors(real);
  EXPECT_GE(real.count, 1) << "the system's monitors";
}

}  // namespace
