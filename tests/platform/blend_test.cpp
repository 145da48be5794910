/*
 * Checks each blend mode against reference arithmetic on real pixels. A solid image, a quad or a
 * filled rectangle is drawn over a known background, and the pixel inside is compared with
 * Expected. The weight a fed to Expected is the image's alpha times the mode's parameter over 255,
 * except that mode none ignores the parameter. A test with the alpha flag off uses the stored
 * colour with its alpha multiplied in. Tint, outline and invisible draws are also checked.
 */
#include <algorithm>
#include <cmath>

#include "kit_fixture.h"

namespace {

// mode and param go straight to DxSetBlendMode; srcAlpha is the alpha of the solid source image.
struct BlendCase {
  const char* name;
  int mode;
  int param;
  int srcAlpha;
};

// Red sums to 300 under add and drops to -100 under subtract, so clamping is exercised at both
// ends.
constexpr int kBg[3] = {100, 150, 200};
constexpr int kSrc[3] = {200, 100, 40};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

// The arithmetic each mode promises, on a 0..255 scale.
int Expected(int mode, int bg, int src, double a) {
  // Starting from bg means any mode not listed leaves the background as it is.
  double v = bg;
  switch (mode) {
    case DX_BLEND_NONE:
    // None and alpha both mix by a. For alpha128, a = 128/255 ≈ 0.502, which gives red 200·0.502 +
    // 100·0.498 ≈ 150.
    case DX_BLEND_ALPHA: v = src * a + bg * (1 - a); break;
    case DX_BLEND_ADD:
    case DX_BLEND_ADD_ALT: v = bg + src * a; break;
    case DX_BLEND_SUB: v = bg - src * a; break;
    case DX_BLEND_MUL:
    // Multiply moves bg toward bg·src/255 by a. At a = 1, red is 100·200/255 ≈ 78.
    case DX_BLEND_MUL_PLAIN: v = bg * (1 - a) + bg * (src / 255.0) * a; break;
    case DX_BLEND_INVERSE: v = (255 - src) * a + bg * (1 - a); break;
  }
  // Clamped to 0..255, then rounded. Add at a = 1 gives red 300, which becomes 255.
  return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

class BlendTest : public KitTest, public ::testing::WithParamInterface<BlendCase> {
 protected:
  static void SetUpTestSuite() { KitTest::SetUpTestSuite(); }
  static void TearDownTestSuite() { KitTest::TearDownTestSuite(); }
};

TEST_P(BlendTest, ImageOverBackgroundGivesTheModesArithmetic) {
  const BlendCase& c = GetParam();
  FillScreen(kBg[0], kBg[1], kBg[2]);
  int img = SolidImage(8, 8, kSrc[0], kSrc[1], kSrc[2], c.srcAlpha);
  ASSERT_GT(img, 0);
  DxSetBlendMode(c.mode, c.param);
  DxDrawImage(4, 4, img, 1);
  // The image's alpha scales every mode, and the param scales it as well except in none. So
  // none_halfalpha still mixes by 128/255.
  double a = c.srcAlpha / 255.0 * (c.mode == DX_BLEND_NONE ? 1.0 : c.param / 255.0);
  Rgba in = PixelAt(6, 6);
  EXPECT_NEAR_RGB(in, Expected(c.mode, kBg[0], kSrc[0], a), Expected(c.mode, kBg[1], kSrc[1], a),
                  Expected(c.mode, kBg[2], kSrc[2], a));
  Rgba out = PixelAt(20, 20);  // outside the image: untouched
  EXPECT_NEAR_RGB(out, kBg[0], kBg[1], kBg[2]);
  DxCloseHandle(img);
}

// The same arithmetic through a textured quad (a quarter-turned square on free corners).
TEST_P(BlendTest, QuadGivesTheModesArithmetic) {
  const BlendCase& c = GetParam();
  FillScreen(kBg[0], kBg[1], kBg[2]);
  int img = SolidImage(8, 8, kSrc[0], kSrc[1], kSrc[2], c.srcAlpha);
  ASSERT_GT(img, 0);
  DxSetBlendMode(c.mode, c.param);
  // The corners (20,4), (20,20), (4,20), (4,4) form a 16 x 16 square from 4 to 20 on each axis.
  // (12,12) lies inside it and (24,12) outside.
  ASSERT_EQ(DxDrawImageFloat(20, 4, 20, 20, 4, 20, 4, 4, img, 1), 0);
  double a = c.srcAlpha / 255.0 * (c.mode == DX_BLEND_NONE ? 1.0 : c.param / 255.0);
  Rgba in = PixelAt(12, 12);
  EXPECT_NEAR_RGB(in, Expected(c.mode, kBg[0], kSrc[0], a), Expected(c.mode, kBg[1], kSrc[1], a),
                  Expected(c.mode, kBg[2], kSrc[2], a));
  Rgba out = PixelAt(24, 12);
  EXPECT_NEAR_RGB(out, kBg[0], kBg[1], kBg[2]);
  DxCloseHandle(img);
}

// Without the alpha flag the image counts as opaque in every mode: its colour (as stored,
// multiplied by its alpha) is weighed by the opacity alone.
TEST_P(BlendTest, AlphaFlagOffIgnoresTheImagesAlpha) {
  const BlendCase& c = GetParam();
  FillScreen(kBg[0], kBg[1], kBg[2]);
  int img = SolidImage(8, 8, kSrc[0], kSrc[1], kSrc[2], c.srcAlpha);
  DxSetBlendMode(c.mode, c.param);
  DxDrawImage(4, 4, img, 0);
  // Only the param weighs the draw here.
  double a = c.mode == DX_BLEND_NONE ? 1.0 : c.param / 255.0;
  // The colour as stored, with alpha multiplied in and rounded. For add_alpha, (200·128 + 127) /
  // 255 = 100, so red becomes 100 + 100·200/255 ≈ 178.
  auto stored = [&](int v) { return (v * c.srcAlpha + 127) / 255; };
  Rgba in = PixelAt(6, 6);
  EXPECT_NEAR_RGB(in, Expected(c.mode, kBg[0], stored(kSrc[0]), a), Expected(c.mode, kBg[1], stored(kSrc[1]), a),
                  Expected(c.mode, kBg[2], stored(kSrc[2]), a));
  DxCloseHandle(img);
}

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    ::testing::Values(BlendCase{"none", DX_BLEND_NONE, 255, 255}, BlendCase{"none_halfalpha", DX_BLEND_NONE, 255, 128},
                      BlendCase{"alpha", DX_BLEND_ALPHA, 255, 255}, BlendCase{"alpha128", DX_BLEND_ALPHA, 128, 255},
                      BlendCase{"alpha_both", DX_BLEND_ALPHA, 128, 100},
                      BlendCase{"add", DX_BLEND_ADD, 255, 255}, BlendCase{"add100", DX_BLEND_ADD, 100, 255},
                      BlendCase{"add_alpha", DX_BLEND_ADD, 200, 128}, BlendCase{"add5", DX_BLEND_ADD_ALT, 100, 255},
                      BlendCase{"sub", DX_BLEND_SUB, 255, 255}, BlendCase{"sub100", DX_BLEND_SUB, 100, 255},
                      BlendCase{"sub_alpha", DX_BLEND_SUB, 200, 128},
                      BlendCase{"mul", DX_BLEND_MUL, 255, 255}, BlendCase{"mul128", DX_BLEND_MUL, 128, 255},
                      BlendCase{"mul_alpha", DX_BLEND_MUL, 255, 64}, BlendCase{"mul4", DX_BLEND_MUL_PLAIN, 255, 255},
                      BlendCase{"inverse", DX_BLEND_INVERSE, 255, 255},
                      BlendCase{"inverse128", DX_BLEND_INVERSE, 128, 255},
                      BlendCase{"inverse_alpha", DX_BLEND_INVERSE, 255, 100}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// Rectangles have no image alpha, so a is the param alone, or 1 in mode none. Param 30 gives a ≈
// 0.118.
TEST_F(KitTest, FilledRectsGiveEachModesArithmetic) {
  for (int mode : {DX_BLEND_NONE, DX_BLEND_ALPHA, DX_BLEND_ADD, DX_BLEND_ADD_ALT, DX_BLEND_SUB, DX_BLEND_MUL,
                   DX_BLEND_MUL_PLAIN, DX_BLEND_INVERSE}) {
    for (int param : {255, 128, 30}) {
      FillScreen(kBg[0], kBg[1], kBg[2]);
      DxSetBlendMode(mode, param);
      DxDrawRect(4, 4, 12, 12, DxPackColor(kSrc[0], kSrc[1], kSrc[2]), 1);
      double a = mode == DX_BLEND_NONE ? 1.0 : param / 255.0;
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " param " << param);
      Rgba in = PixelAt(6, 6);
      EXPECT_NEAR_RGB(in, Expected(mode, kBg[0], kSrc[0], a), Expected(mode, kBg[1], kSrc[1], a),
                      Expected(mode, kBg[2], kSrc[2], a));
    }
  }
}

// A fully transparent image in every mode, and an opaque one at opacity 0, draw nothing.
TEST_F(KitTest, InvisibleDrawsLeaveTheDestination) {
  struct Case {
    int mode, param, imageAlpha;
  } cases[] = {{DX_BLEND_NONE, 255, 0}, {DX_BLEND_ALPHA, 255, 0}, {DX_BLEND_ADD, 255, 0},
               {DX_BLEND_SUB, 255, 0},  {DX_BLEND_MUL, 255, 0},   {DX_BLEND_INVERSE, 255, 0},
               {DX_BLEND_ALPHA, 0, 255}};
  // The first six cases use an image with alpha 0. The last is opaque but drawn at param 0. Either
  // way a = 0, and every formula returns bg.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " param " << c.param << " alpha " << c.imageAlpha);
    FillScreen(kBg[0], kBg[1], kBg[2]);
    int img = SolidImage(8, 8, 255, 255, 255, c.imageAlpha);
    DxSetBlendMode(c.mode, c.param);
    DxDrawImage(0, 0, img, 1);
    Rgba p = PixelAt(3, 3);
    EXPECT_NEAR_RGB(p, kBg[0], kBg[1], kBg[2]);
    DxCloseHandle(img);
  }
}

TEST_F(KitTest, TintScalesEachChannel) {
  FillScreen(0, 0, 0);
  int img = SolidImage(8, 8, 200, 200, 200, 255);
  // The tint multiplies each channel by value / 255, so 200·128/255 ≈ 100.
  DxSetDrawTint(255, 128, 0);
  DxDrawImage(0, 0, img, 1);
  Rgba p = PixelAt(3, 3);
  EXPECT_NEAR_RGB(p, 200, 100, 0);
  // Tint with opacity and with shapes.
  FillScreen(0, 0, 0);
  DxSetDrawTint(128, 255, 255);
  // Tint and opacity multiply together. Red is 255·(128/255)·(128/255) ≈ 64 added to black; green
  // and blue are 255·128/255 = 128.
  DxSetBlendMode(DX_BLEND_ADD, 128);
  DxDrawRect(0, 0, 8, 8, DxPackColor(255, 255, 255), 1);
  p = PixelAt(3, 3);
  EXPECT_NEAR_RGB(p, 64, 128, 128);
  DxResetDrawTint();
  DxCloseHandle(img);
}

TEST_F(KitTest, OutlineRectDrawsOnlyTheBorder) {
  FillScreen(0, 0, 0);
  // The last argument 0 draws only the outline of (2,2)-(10,10), on columns and rows 2 and 9.
  DxDrawRect(2, 2, 10, 10, DxPackColor(255, 0, 0), 0);
  EXPECT_EQ(PixelAt(2, 2).r, 255);
  EXPECT_EQ(PixelAt(9, 9).r, 255);
  EXPECT_EQ(PixelAt(9, 5).r, 255);
  EXPECT_EQ(PixelAt(5, 5).r, 0);    // inside
  EXPECT_EQ(PixelAt(10, 10).r, 0);  // right and bottom edges are exclusive
}

}  // namespace
