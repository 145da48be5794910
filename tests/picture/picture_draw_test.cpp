// A picture's drawing on the offscreen renderer: blend types, colour passes, the tone,
// erases, patterns, culling, four corners and the draw state afterwards.
#include <algorithm>
#include <cmath>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "picture_draw_fixture.h"
#include "text/font_settings.h"

namespace {

struct BlendCase {
  int blendType;
  const char* name;
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

constexpr int kBg[3] = {100, 150, 200};
constexpr int kSrc[3] = {200, 100, 40};

// What each blend type promises, on a 0..255 scale, at factor a.
int Expected(int type, int bg, int src, double a) {
  double v = bg;
  switch (type) {
    case 0: v = src * a + bg * (1 - a); break;
    case 1:
    case 5: v = bg + src * a; break;
    case 2: v = bg - src * a; break;
    case 3: v = bg * (1 - a) + bg * (src / 255.0) * a; break;
    case 4: v = (255 - src) * a + bg * (1 - a); break;
  }
  return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

class PictureBlendTest : public PictureDrawTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(PictureBlendTest, BlendTypeOverKnownBackground) {
  const BlendCase& c = GetParam();
  Background(kBg[0], kBg[1], kBg[2]);
  Game_Picture p = ImagePicture(16, 16, kSrc[0], kSrc[1], kSrc[2], 8, 8);
  p.blendType = c.blendType;
  p.opacity = p.opacityFrom = 200;
  p.Draw(true);
  const double a = 200 / 255.0;
  EXPECT_RGB_NEAR(Pixel(12, 12), Expected(c.blendType, kBg[0], kSrc[0], a), Expected(c.blendType, kBg[1], kSrc[1], a),
                  Expected(c.blendType, kBg[2], kSrc[2], a));
  EXPECT_RGB_NEAR(Pixel(40, 40), kBg[0], kBg[1], kBg[2]);
  EXPECT_EQ(p.drawnOpacity, 200);
}

INSTANTIATE_TEST_SUITE_P(Types, PictureBlendTest,
                         ::testing::Values(BlendCase{0, "alpha"}, BlendCase{1, "additive"}, BlendCase{2, "subtractive"},
                                           BlendCase{3, "multiplicative"}, BlendCase{4, "inverse"},
                                           BlendCase{5, "additive_alt"}));

TEST_F(PictureDrawTest, ColourShiftTintsTheFirstPassAndAddsASecond) {
  struct Case {
    int r;
    int expectRed;
  };
  // Grey 100 over black: a negative shift takes the channel away, a positive one adds the
  // picture tinted by it in a second, additive pass.
  for (const Case& c : {Case{0, 100}, Case{-255, 0}, Case{128, 150}}) {
    SCOPED_TRACE(c.r);
    Background(0, 0, 0);
    Game_Picture p = ImagePicture(16, 16, 100, 100, 100);
    p.colourR = p.colourRFrom = c.r;
    p.Draw(true);
    EXPECT_RGB_NEAR(Pixel(4, 4), c.expectRed, 100, 100);
  }
}

TEST_F(PictureDrawTest, NegativeToneDarkensPicturesBelowItFromVersion306) {
  Screen.tone.ToneCurrent = {-100, 0, 50};
  struct Case {
    int32_t id;
    int version;
    int red;
  };
  for (const Case& c : {Case{-5, 306, 100 * 155 / 255}, Case{-5, 305, 100}, Case{5, 306, 100}}) {
    SCOPED_TRACE(c.id * 1000 + c.version);
    GameDataVersion = c.version;
    Background(0, 0, 0);
    Game_Picture p = ImagePicture(16, 16, 100, 100, 100);
    p.id = c.id;
    p.Draw(true);
    EXPECT_RGB_NEAR(Pixel(4, 4), c.red, 100, 100);
  }
}

TEST_F(PictureDrawTest, EraseFadesInItsFramesWhileTheGeometryStands) {
  Game_Picture p = ImagePicture(16, 16, 255, 255, 255, 4, 4);
  p.opacityFrom = 0;  // faded in earlier: the start value stays behind
  PictureMoveArgs to;
  to.x = 20;
  to.y = 4;
  p.Move(to, 0, false);
  p.Erase(20, 0, kColourWordKeep);
  std::vector<int32_t> opacities;
  for (int frame = 0; frame < 20; ++frame) {
    p.Draw(true);
    EXPECT_EQ(p.drawnLeft, 20);
    opacities.push_back(p.drawnOpacity);
    p.drawnOpacity = -1;
    p.Update();
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(opacities[size_t(i)], 255 * (20 - i) / 20) << i;
  EXPECT_TRUE(p.erased);
}

TEST_F(PictureDrawTest, PatternZeroDrawsNothingAndAPatternPastTheCellsTheLast) {
  const std::vector<std::array<int, 3>> cells{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  struct Case {
    int32_t pattern;
    int r, g, b;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, Case{2, 0, 255, 0}, Case{99, 255, 255, 0}, Case{-1, 255, 255, 0}}) {
    SCOPED_TRACE(c.pattern);
    Background(0, 0, 0);
    Game_Picture p = CellsPicture(8, 8, cells);
    p.pattern = p.patternFrom = c.pattern;
    p.Draw(true);
    EXPECT_RGB_NEAR(Pixel(2, 2), c.r, c.g, c.b);
  }
}

TEST_F(PictureDrawTest, AxisAlignedPictureRightOfTheScreenIsCulledATurnedOneIsNot) {
  for (int32_t angle : {0, 3600, 1, 900}) {
    SCOPED_TRACE(angle);
    Game_Picture p = ImagePicture(16, 16, 255, 255, 255, ScreenWidth + 10, 0);
    p.angle = p.angleFrom = angle;
    p.Draw(true);
    EXPECT_EQ(p.drawnOpacity, angle % 3600 == 0 ? -1 : 255);
    // The measuring stored the extent all the same.
    EXPECT_EQ(p.drawnLeft, ScreenWidth + 10);
  }
}

TEST_F(PictureDrawTest, OpacityBelowOneDrawsNothing) {
  Game_Picture p = ImagePicture(16, 16, 255, 255, 255);
  p.opacity = p.opacityFrom = 0;
  p.Draw(true);
  EXPECT_EQ(p.drawnOpacity, -1);
  EXPECT_RGB_NEAR(Pixel(4, 4), 0, 0, 0);
}

TEST_F(PictureDrawTest, DrawStateIsPutBackAfterEachPicture) {
  // Drawn in two passes, and left early by the image drawing (under one pixel wide).
  for (double zoom : {100.0, 0.5}) {
    SCOPED_TRACE(zoom);
    Background(0, 0, 0);
    DxSetSampling(1);
    Game_Picture p = ImagePicture(16, 16, 100, 100, 100);
    p.blendType = 1;
    p.colourR = p.colourRFrom = 50;
    p.nearestSampling = 1;
    p.zoomX = p.zoomXFrom = zoom;
    p.Draw(true);
    int mode = -1, param = -1;
    DxGetBlendMode(&mode, &param);
    EXPECT_EQ(mode, DX_BLEND_NONE);
    EXPECT_EQ(param, 255);
    EXPECT_EQ(DxGetSampling(), 1);
    // The tint is white again: a plain white rectangle stays white.
    DxDrawRect(40, 40, 50, 50, DxPackColor(255, 255, 255), 1);
    EXPECT_RGB_NEAR(Pixel(45, 45), 255, 255, 255);
  }
}

TEST_F(PictureDrawTest, FourCornersSwappedAtTheBottomDrawABowTie) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    Background(0, 0, 0);
    Game_Picture p = ImagePicture(8, 8, 255, 255, 255);
    p.fourCorner = true;
    const std::array<double, 4> xs{8, 56, swapped ? 56.0 : 8.0, swapped ? 8.0 : 56.0};
    const std::array<double, 4> ys{8, 8, 56, 56};
    p.cornerX = p.cornerXFrom = xs;
    p.cornerY = p.cornerYFrom = ys;
    p.Draw(true);
    EXPECT_RGB_NEAR(Pixel(12, 40), 255, 255, 255);
    EXPECT_RGB_NEAR(Pixel(40, 12), 255, 255, 255);
    // The right-hand wedge between the crossing edges stays empty in the bow-tie.
    const int v = swapped ? 0 : 255;
    EXPECT_RGB_NEAR(Pixel(52, 36), v, v, v);
  }
}

TEST_F(PictureDrawTest, CutOutSubImagesAreReleasedEvenWhenNothingIsDrawn) {
  Game_Picture p = ImagePicture(16, 16, 255, 255, 255);
  p.hasCut = 1;
  p.cutX = p.cutY = 0;
  p.cutWidth = p.cutHeight = 8;
  p.colourR = p.colourRFrom = 40;  // two passes
  const int before = DxGetImageCount();
  p.Draw(true);
  p.zoomX = p.zoomXFrom = 0.5;  // under one pixel: not drawn
  p.Draw(true);
  EXPECT_EQ(DxGetImageCount(), before);
}

}  // namespace

namespace {

TEST_F(PictureDrawTest, TextPictureDrawsItsTextFromTheOrigin) {
  SceneNumber = 1;
  SetupFontsForLanguage();
  Background(255, 255, 255);  // without a colour table the text is black
  Game_Picture p;
  p.id = 1;
  p.isText = true;
  p.text.SourceText = "■■■";
  p.text.Instant = 1;  // the whole text from the first pass
  p.width = p.widthFrom = 60;
  p.height = p.heightFrom = 24;
  p.x = p.xFrom = 2;
  p.y = p.yFrom = 2;
  p.opacity = p.opacityFrom = 255;
  p.notReady = false;
  p.Draw(true);
  int lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) lit += Pixel(x, y).r < 128 ? 1 : 0;
  EXPECT_GT(lit, 50);
  EXPECT_GT(Pixel(1, 1).r, 235);  // nothing left of or above the origin
  EXPECT_EQ(p.drawnLeft, 2);
  EXPECT_EQ(p.drawnRight, 62);
}

}  // namespace
