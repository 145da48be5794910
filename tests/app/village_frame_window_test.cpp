// The village's frame in process, drawn once with the back screen kept in the window and
// once through its texture: the same pixels, shown and read back alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/dx.h"
#include "support/demo_run.h"

namespace {

using VillageFrame = testsupport::DemoRun;

struct AllowWindowAgain {
  ~AllowWindowAgain() { dxtest::AllowBackScreenInWindow(true); }
};

std::vector<uint32_t> BackScreen() {
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
  const int before = DxGetRenderTarget();
  DxSetRenderTarget(0);
  EXPECT_EQ(DxReadDrawScreen(&argb, &w, &h), 0);
  DxSetRenderTarget(before);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  return argb;
}

TEST_F(VillageFrame, IsTheSameInTheWindowAndInTheTexture) {
  const AllowWindowAgain allowAgain;
  std::vector<uint32_t> frames[2];
  for (int way = 0; way < 2; ++way) {
    const bool inWindow = way == 1;
    if (inWindow) {
      TearDown();
      SetUp();
    }
    dxtest::AllowBackScreenInWindow(inWindow);
    NewGame();
    Passes(40);
    EXPECT_EQ(DxBackScreenInWindow(), inWindow);
    frames[way] = BackScreen();
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  int differ = 0;
  for (size_t i = 0; i < frames[0].size(); ++i) differ += frames[0][i] != frames[1][i];
  EXPECT_EQ(differ, 0) << "pixels differ between the window and the texture";
  // The frame in the window stays readable after it is shown (the next pass shows it first).
  const std::vector<uint32_t> drawn = BackScreen();
  DxPresent();
  EXPECT_EQ(BackScreen(), drawn);
}

}  // namespace
