// Image filters on off-screen targets, checked in pixels.
#include <array>

#include "kit_fixture.h"

namespace {

// Adds two helpers on top of the kit fixture, and each of them hands render target 0 back before
// it returns, so the tests' own calls start from the screen.
class ImageFilterTest : public KitTest {
 protected:
  // A 4x2 target: left half the colour, right half black, all opaque.
  int Target(int r, int g, int b) {
    const int target = DxMakeScreen(4, 2, 1);
    const int image = SolidImage(2, 2, r, g, b, 255);
    // The clear and both draws must come after this call to land in the target rather than the
    // screen.
    DxSetRenderTarget(target);
    DxClearDrawScreen();
    DxDrawImage(0, 0, image, 1);
    const int black = SolidImage(2, 2, 0, 0, 0, 255);
    DxDrawImage(2, 0, black, 1);
    // The source images can go once drawn: later reads come from the target's own pixels.
    DxCloseHandle(image);
    DxCloseHandle(black);
    // RefusesWhatIsNotATarget relies on this to find target 0 current.
    DxSetRenderTarget(0);
    return target;
  }
  Rgba PixelOf(int target, int x, int y) {
    // PixelAt reads whatever target is current, so the target is made current only for the read.
    DxSetRenderTarget(target);
    const Rgba p = PixelAt(x, y);
    DxSetRenderTarget(0);
    return p;
  }
};

TEST_F(ImageFilterTest, ColourFiltersChangeEachPixelAndKeepAlpha) {
  struct Case {
    const char* what;
    int filter, p1, p2, p3, p4, p5;
    Rgba in, want;
  };
  // Level cases, worked through: 50 stretched from 0..100 to 0..255 is 127.5, taken as 128, while
  // 100 and 200 clip to 255; with output 100..200, 0 becomes 100 and 255 becomes 200.
  const Case cases[] = {
      {"invert", DX_FILTER_INVERT, 0, 0, 0, 0, 0, {200, 100, 0, 255}, {55, 155, 255, 255}},
      {"hue shift 120 turns red green", DX_FILTER_HSB, 0, 120, 0, 0, 0, {255, 0, 0, 255}, {0, 255, 0, 255}},
      {"hue set 240 makes red blue", DX_FILTER_HSB, 1, 240, 0, 0, 0, {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"saturation -100 leaves grey", DX_FILTER_HSB, 0, 0, -100, 0, 0, {255, 0, 0, 255}, {255, 255, 255, 255}},
      {"brightness -50 halves", DX_FILTER_HSB, 0, 0, 0, -50, 0, {200, 100, 0, 255}, {100, 50, 0, 255}},
      {"levels stretch 0..100 to 0..255", DX_FILTER_LEVEL, 0, 100, 100, 0, 255, {50, 100, 200, 255}, {128, 255, 255, 255}},
      {"levels output range", DX_FILTER_LEVEL, 0, 255, 100, 100, 200, {0, 255, 255, 255}, {100, 200, 200, 255}},
  };
  for (const Case& c : cases) {
    const int target = Target(c.in.r, c.in.g, c.in.b);
    ASSERT_EQ(DxApplyImageFilter(target, c.filter, c.p1, c.p2, c.p3, c.p4, c.p5), 0) << c.what;
    const Rgba p = PixelOf(target, 0, 0);
    // A tolerance of one absorbs rounding such as the 127.5 above; alpha must match exactly.
    EXPECT_NEAR(p.r, c.want.r, 1) << c.what;
    EXPECT_NEAR(p.g, c.want.g, 1) << c.what;
    EXPECT_NEAR(p.b, c.want.b, 1) << c.what;
    EXPECT_EQ(p.a, c.want.a) << c.what;
    DxCloseHandle(target);
  }
}

TEST_F(ImageFilterTest, BlurSpreadsAcrossTheEdgeOnly) {
  // Columns 0-1 are white and 2-3 black, so pixel 1 and pixel 2 sit on either side of the only
  // edge.
  const int target = Target(255, 255, 255);
  ASSERT_EQ(DxApplyImageFilter(target, DX_FILTER_GAUSS, 8, 100), 0);
  const Rgba inner = PixelOf(target, 1, 0), outer = PixelOf(target, 2, 0);
  EXPECT_LT(inner.r, 255);
  EXPECT_GT(outer.r, 0);
  // The inner pixel stays brighter than the outer one: the blur softens the edge without levelling
  // it.
  EXPECT_GT(inner.r, outer.r);
  // Strength 0 changes nothing.
  const int still = Target(255, 255, 255);
  ASSERT_EQ(DxApplyImageFilter(still, DX_FILTER_GAUSS, 8, 0), 0);
  EXPECT_EQ(PixelOf(still, 1, 0).r, 255);
  EXPECT_EQ(PixelOf(still, 2, 0).r, 0);
  DxCloseHandle(target);
  DxCloseHandle(still);
}

TEST_F(ImageFilterTest, RefusesWhatIsNotATarget) {
  const int image = SolidImage(2, 2, 1, 2, 3, 255);
  // A plain image is refused even though it holds pixels, and so is handle 0.
  EXPECT_EQ(DxApplyImageFilter(image, DX_FILTER_INVERT), -1);
  EXPECT_EQ(DxApplyImageFilter(0, DX_FILTER_INVERT), -1);
  const int target = DxMakeScreen(2, 2, 1);
  // A real target with an unknown filter number fails too, and the check after it shows the call
  // left the screen current.
  EXPECT_EQ(DxApplyImageFilter(target, 99), -1);
  EXPECT_EQ(DxGetRenderTarget(), 0);
  DxCloseHandle(image);
  DxCloseHandle(target);
}

TEST_F(ImageFilterTest, SoftImageFiltersWorkInMemory) {
  // 4 x 2: left half red, right half blue, all opaque.
  const int soft = DxCreateSoftImage(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) DxSetSoftImagePixel(soft, x, y, x < 2 ? 255 : 0, 0, x < 2 ? 0 : 255, 255);
  int r, g, b, a;
  // Halving 4 x 2 gives 2 x 1 at the top-left: one red pixel, then one blue, with everything else
  // cleared to alpha 0.
  ASSERT_EQ(DxApplySoftImageFilter(soft, DX_FILTER_DOWNSCALE, 2), 0);
  DxGetSoftImagePixel(soft, 0, 0, &r, &g, &b, &a);
  EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{255, 0, 0, 255}));
  DxGetSoftImagePixel(soft, 1, 0, &r, &g, &b, &a);
  EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{0, 0, 255, 255}));
  DxGetSoftImagePixel(soft, 2, 0, &r, &g, &b, &a);
  EXPECT_EQ(a, 0);  // outside the reduced picture
  DxGetSoftImagePixel(soft, 0, 1, &r, &g, &b, &a);
  EXPECT_EQ(a, 0);
  // The same 120-degree shift moves blue round to red, which is why pixel (1, 0) reads red below.
  ASSERT_EQ(DxApplySoftImageFilter(soft, DX_FILTER_HSB, 0, 120), 0);  // red turns green
  DxGetSoftImagePixel(soft, 0, 0, &r, &g, &b, &a);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 255, 0}));
  ASSERT_EQ(DxApplySoftImageFilter(soft, DX_FILTER_LEVEL, 0, 5, 50, 0, 255), 0);
  DxGetSoftImagePixel(soft, 1, 0, &r, &g, &b, &a);  // blue turned red, then levelled
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(DxApplySoftImageFilter(soft, 99), -1);
  // A negative handle is refused.
  EXPECT_EQ(DxApplySoftImageFilter(-5, DX_FILTER_INVERT), -1);
  DxDeleteSoftImage(soft);
}

}  // namespace
