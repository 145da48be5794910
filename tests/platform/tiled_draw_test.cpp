// The tiled image draw: the grid's shift, the cut at the rectangle, the scale.
#include "kit_fixture.h"
#include "platform/dx_tiled.h"

namespace {

class TiledDrawTest : public KitTest {
 protected:
  static void SetUpTestSuite() { KitTest::SetUpTestSuite(); }
  static void TearDownTestSuite() { KitTest::TearDownTestSuite(); }

  // 4 x 4: the left half red, the right half blue.
  static int HalvesImage() {
    int soft = DxCreateSoftImage(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) DxSetSoftImagePixel(soft, x, y, x < 2 ? 255 : 0, 0, x < 2 ? 0 : 255, 255);
    int img = DxCreateImageFromSoftImage(soft);
    DxDeleteSoftImage(soft);
    return img;
  }
};

TEST_F(TiledDrawTest, TilesStartTheShiftIntoTheRectangle) {
  const int img = HalvesImage();
  ASSERT_EQ(DxDrawImageTiled(0, 0, 14, 8, 2, 0, img, 1, 1.0, 0.0), 0);
  // A tile starts 2 pixels in: before it the end of the tile to its left.
  EXPECT_NEAR_RGB(PixelAt(0, 1), 0, 0, 255);
  EXPECT_NEAR_RGB(PixelAt(2, 1), 255, 0, 0);
  EXPECT_NEAR_RGB(PixelAt(4, 1), 0, 0, 255);
  EXPECT_NEAR_RGB(PixelAt(6, 1), 255, 0, 0);
  EXPECT_NEAR_RGB(PixelAt(13, 7), 0, 0, 255);
  EXPECT_NEAR_RGB(PixelAt(14, 1), 0, 0, 0);  // the rectangle's edge
  EXPECT_NEAR_RGB(PixelAt(1, 8), 0, 0, 0);
  DxCloseHandle(img);
}

TEST_F(TiledDrawTest, ScaleAndRefusals) {
  const int img = HalvesImage();
  ASSERT_EQ(DxDrawImageTiled(0, 0, 16, 8, 0, 0, img, 1, 2.0, 0.0), 0);
  EXPECT_NEAR_RGB(PixelAt(3, 1), 255, 0, 0);
  EXPECT_NEAR_RGB(PixelAt(4, 1), 0, 0, 255);
  EXPECT_NEAR_RGB(PixelAt(8, 1), 255, 0, 0);
  EXPECT_EQ(DxDrawImageTiled(0, 0, 16, 8, 0, 0, img, 1, 1.0, 0.5), -1);
  EXPECT_EQ(DxDrawImageTiled(0, 0, 16, 8, 0, 0, -5, 1, 1.0, 0.0), -1);
  EXPECT_EQ(DxDrawImageTiled(0, 0, 16, 8, 0, 0, img, 1, 0.0, 0.0), 0);
  DxCloseHandle(img);
}

}  // namespace
