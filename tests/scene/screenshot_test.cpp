// Screenshots: the local time names the file in the game folder, its pixels are the frame,
// one second gives one file, a failed save is told, and the notice's wait ends on a key
// without taking another shot while the screenshot key is still held.
#include "scene/screenshot.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/display_state.h"
#include "display/error_box.h"
#include "display/scene_requests.h"
#include "display/title_info_mode.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "messages/message_table.h"
#include "platform/dx_system.h"
#include "scene/function_keys.h"
#include "scene/info_overlay.h"
#include "sound_input/input.h"
#include "text/text_fixture.h"

namespace {

// 2024-03-05 07:08:09 in the test's local time (the time zone is set to universal time).
constexpr int64_t kShotTime = 1709622489;

class Screenshot : public TextKitTest {
 protected:
  void SetUp() override {
    TextKitTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    dxtest::UseManualClock(true, 1000);
    dxtest::UseFixedCalendar(true, kShotTime);
    folder_ = testsupport::MakeScratchFolder("shots");
    GameFolder = folder_.string() + "/";
  }
  void TearDown() override {
    dxtest::ClearScriptedInput();
    dxtest::UseFixedCalendar(false);
    dxtest::UseManualClock(false);
    testsupport::RemoveScratchFolder(folder_);
    TextKitTest::TearDown();
  }
  // The notice's wait ends with decide pressed.
  static void ScriptDecide() {
    dxtest::PushKeyState({});
    dxtest::PushKeyState({DX_KEY_Z});
  }
  size_t Files() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }
  static const char* ShotName() { return "ScreenShot_2024_0305_07_08_09.png"; }
  struct Pixel {
    int x, y, r, g, b;
  };
  // The shot's file is a 640 x 480 image with these pixels.
  void ExpectShot(const std::vector<Pixel>& pixels) const {
    std::ifstream in(folder_ / ShotName(), std::ios::binary);
    ASSERT_TRUE(in) << "no file";
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
    ASSERT_GT(soft, 0);
    int w = 0, h = 0;
    DxGetSoftImageSize(soft, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    for (const Pixel& p : pixels) {
      SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
      int r = -1, g = -1, b = -1, a = -1;
      DxGetSoftImagePixel(soft, p.x, p.y, &r, &g, &b, &a);
      EXPECT_EQ(r, p.r);
      EXPECT_EQ(g, p.g);
      EXPECT_EQ(b, p.b);
    }
    DxDeleteSoftImage(soft);
  }
  std::filesystem::path folder_;
};

TEST_F(Screenshot, TheLocalTimeNamesTheFile) {
  EXPECT_EQ(ScreenshotFileName(kShotTime), ShotName());
  EXPECT_EQ(ScreenshotFileName(kShotTime - 7 * 3600 - 8 * 60 - 9 + 23 * 3600 + 59 * 60 + 59),
            "ScreenShot_2024_0305_23_59_59.png");
}

TEST_F(Screenshot, TheFileInTheGameFolderHoldsTheFrame) {
  DxDrawRect(10, 20, 30, 40, DxPackColor(200, 40, 60), 1);
  ScriptDecide();
  EXPECT_EQ(TakeScreenshot(), GetMessageText(L"スクリーンショットを撮影しました"));
  ExpectShot({{15, 25, 200, 40, 60}, {5, 5, 0, 0, 0}});
  // Decide ended the wait: outside test play the title is built again.
  EXPECT_EQ(InfoMode(), kInfoModeRebuildTitle);
}

// In the scaled full screen the frame is drawn into the game's own buffer and the back
// screen has the monitor's size: the file holds the game screen, at its size, not the
// monitor-sized back screen.
TEST_F(Screenshot, TheScaledFullScreenSavesTheGameScreen) {
  dxtest::UseFakeDesktop(true, 1920, 1080);
  GameDisplay.SetScaledFullScreen(true, false);
  GameDisplay.SelectDrawTarget(true);
  ASSERT_NE(GameDisplay.GameBuffer, -1);
  DxDrawRect(10, 20, 30, 40, DxPackColor(200, 40, 60), 1);
  DxDrawRect(630, 470, 640, 480, DxPackColor(20, 140, 60), 1);
  ScriptDecide();
  EXPECT_EQ(TakeScreenshot(), GetMessageText(L"スクリーンショットを撮影しました"));
  GameDisplay.SetScaledFullScreen(false, false);
  dxtest::UseFakeDesktop(false);
  ExpectShot({{15, 25, 200, 40, 60}, {635, 475, 20, 140, 60}, {5, 5, 0, 0, 0}});
}

TEST_F(Screenshot, TwoShotsInOneSecondLeaveOneFile) {
  ScriptDecide();
  TakeScreenshot();
  ScriptDecide();
  TakeScreenshot();
  EXPECT_EQ(Files(), 1u);
}

TEST_F(Screenshot, AFolderInThePlaceOfTheFileShowsTheFailureLine) {
  std::filesystem::create_directories(folder_ / ShotName());
  ScriptDecide();
  EXPECT_EQ(TakeScreenshot(), GetMessageText(L"スクリーンショットの保存に失敗しました."));
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / ShotName()));
  EXPECT_EQ(Files(), 1u);  // no temporary file left beside it
}

TEST_F(Screenshot, TheKeyIsHeldAndAllowedByBothSettings) {
  struct Case {
    int iniFlag, gameByte;
    bool held, expected;
  };
  for (const Case c : {Case{1, 1, true, true}, Case{0, 1, true, false}, Case{1, 0, true, false},
                       Case{1, 1, false, false}}) {
    FunctionKeySettings.ScreenShotFlag = c.iniFlag;
    SetBasicByte(27, c.gameByte);
    dxtest::PushKeyState(c.held ? std::vector<int>{DX_KEY_SCROLL} : std::vector<int>{});
    PollInput();
    EXPECT_EQ(ScreenshotKeyPressed(), c.expected);
  }
}

// A screenshot key still held while the notice waits takes no further shot from inside
// the wait; F12 there only records the reset for the scene loop.
TEST_F(Screenshot, TheNoticeWaitActsOnF12OnlyAsARequest) {
  SceneNumber = 1;
  dxtest::PushKeyState({DX_KEY_SYSRQ});
  dxtest::PushKeyState({DX_KEY_SYSRQ, DX_KEY_F12});
  TakeScreenshot();
  EXPECT_EQ(Files(), 1u);
  EXPECT_EQ(SceneInEffect(), 1);
  EXPECT_EQ(SceneRequests.resetRequested, 1);
  EXPECT_EQ(SceneRequests.modalDepth, 0);
}

TEST_F(Screenshot, AnUnattendedRunSavesAndDoesNotWait) {
  SetErrorBoxUnattended(true);
  dxtest::PushKeyState({DX_KEY_SYSRQ});
  TakeScreenshot();
  SetErrorBoxUnattended(false);
  EXPECT_EQ(Files(), 1u);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 1u);
}

TEST_F(Screenshot, ClosingTheWindowDuringTheWaitEndsTheGame) {
  SceneNumber = 1;
  dxtest::SimulateWindowClose();
  TakeScreenshot();
  dxtest::ClearWindowClose();
  EXPECT_EQ(SceneInEffect(), -1);
}

}  // namespace
