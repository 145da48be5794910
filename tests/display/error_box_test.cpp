// The error box on the running game: drawn over the screen, closed by a key, and in an
// unattended run reported on stderr and dismissed without any key.
#include "display/error_box.h"

#include <cstdint>
#include <string>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "platform/dx.h"
#include "text/text_fixture.h"

namespace {

class ErrorBox : public TextKitTest {
 protected:
  void SetUp() override {
    TextKitTest::SetUp();
    ReportHooks.presentBox = PresentErrorBox;
    ReportHooks.waitForKey = [] { WaitForErrorBoxKey(nullptr); };
  }
  void TearDown() override {
    SetErrorBoxUnattended(false);
    dxtest::ClearScriptedInput();
    TextKitTest::TearDown();
  }
  // The box's band (dark green at 240 over black) on the back screen.
  static bool BandShown() {
    DxSetRenderTarget(0);
    const uint32_t p = DxGetPixel(4, 286);
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return r < 8 && g > 35 && g < 60 && b < 8;
  }
};

TEST_F(ErrorBox, UnattendedRunReportsOnStderrAndGoesOn) {
  SetErrorBoxUnattended(true);
  testing::internal::CaptureStderr();
  // No key is held: an attended box would wait here for good.
  ReportError(false, "箱のテスト", "詳細の行", "処理地点:【テスト】");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("箱のテスト\n詳細の行\n処理地点:【テスト】"), std::string::npos) << err;
  EXPECT_EQ(LastErrorText, "箱のテスト\n詳細の行\n処理地点:【テスト】");
  EXPECT_TRUE(BandShown());
  EXPECT_EQ(SceneRequests.modalDepth, 0);
}

TEST_F(ErrorBox, AttendedBoxWaitsForDecideAndWritesNothingToStderr) {
  ASSERT_FALSE(ErrorBoxUnattended());
  // Decide held from the first poll: the box closes once it has been held for a while.
  dxtest::HoldKeys({DX_KEY_Z});
  testing::internal::CaptureStderr();
  ReportError(false, "箱のテスト", "", "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(BandShown());
  EXPECT_EQ(SceneRequests.modalDepth, 0);
}

}  // namespace
