// Handles: a closed handle stays inert, values are not given out again, the table stays small.
#include <algorithm>

#include "kit_fixture.h"

namespace {

TEST_F(KitTest, StaleHandleDrawsNothingAndReportsNothing) {
  dxtest::CaptureMessageBoxes(true);
  FillScreen(0, 0, 0);
  int old = SolidImage(8, 8, 255, 0, 0, 255);
  ASSERT_EQ(DxCloseHandle(old), 0);
  int fresh = SolidImage(8, 8, 0, 255, 0, 255);  // may take the same slot
  ASSERT_GT(fresh, 0);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(DxDrawImage(0, 0, old, 1), -1);
  EXPECT_EQ(DxDrawImageFloat(0, 0, 8, 0, 8, 8, 0, 8, old, 1), -1);
  EXPECT_EQ(DxDrawImageTransformedF(4, 4, 0, 0, 1, 1, 0.5f, old, 1, 0, 0), -1);
  EXPECT_EQ(DxGetImageSize(old, nullptr, nullptr), -1);
  EXPECT_EQ(DxCreateSubImage(0, 0, 2, 2, old), -1);
  EXPECT_EQ(DxSetRenderTarget(old), -1);
  EXPECT_EQ(DxCloseHandle(old), -1);
  EXPECT_EQ(DxDeleteImage(old), -1);
  EXPECT_EQ(PixelAt(3, 3).r, 0);
  EXPECT_EQ(PixelAt(3, 3).g, 0);
  // The new handle was not touched by the stale one.
  EXPECT_EQ(DxDrawImage(0, 0, fresh, 1), 0);
  EXPECT_EQ(PixelAt(3, 3).g, 255);
  DxCloseHandle(fresh);
  // Other kinds alike.
  int file = DxOpenFileFromBuffer({1, 2, 3});
  DxCloseHandle(file);
  EXPECT_EQ(DxGetFileSize(file), -1);
  int soft = DxCreateSoftImage(2, 2);
  DxDeleteSoftImage(soft);
  EXPECT_EQ(DxGetSoftImageSize(soft, nullptr, nullptr), -1);
  EXPECT_EQ(DxCreateImageFromSoftImage(soft), -1);
  EXPECT_TRUE(dxtest::TakeMessageBoxes().empty());
  dxtest::CaptureMessageBoxes(false);
}

TEST_F(KitTest, MillionCreateCloseCyclesKeepTheTableSmallAndHandlesUnique) {
  const size_t before = dxtest::HandleTableSlots();
  constexpr int kCycles = 1000000;
  std::vector<int> seen;
  seen.reserve(kCycles);
  for (int i = 0; i < kCycles; ++i) {
    int h = DxOpenFileFromBuffer({});
    ASSERT_GT(h, 0);
    seen.push_back(h);
    ASSERT_EQ(DxCloseHandle(h), 0);
  }
  // A slot serves a couple of thousand generations before it retires.
  EXPECT_LE(dxtest::HandleTableSlots(), before + kCycles / 1000);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a handle value came back";
}

TEST_F(KitTest, SubImagesOfAClosedParentStayTheirCell) {
  int strip = SolidImage(8, 4, 0, 0, 255, 255);
  int cell = DxCreateSubImage(4, 0, 4, 4, strip);
  DxCloseHandle(strip);
  int other = SolidImage(8, 4, 255, 0, 0, 255);  // may reuse the parent's slot
  FillScreen(0, 0, 0);
  EXPECT_EQ(DxDrawImage(0, 0, cell, 1), 0);
  EXPECT_EQ(PixelAt(2, 2).b, 255);
  EXPECT_EQ(PixelAt(2, 2).r, 0);
  EXPECT_EQ(PixelAt(5, 2).b, 0);  // only the 4 x 4 cell
  DxCloseHandle(cell);
  DxCloseHandle(other);
}

}  // namespace
