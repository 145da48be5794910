// Quads, transforms, source rectangles, the clip rectangle, read-backs, captures and shapes
// with extreme coordinates, checked on real pixels of the back screen.
#include <climits>
#include <cmath>
#include <functional>

#include "kit_fixture.h"

namespace {

// Pi for the rotation cases, whose angles are in radians.
constexpr double kPi = 3.14159265358979323846;

// A w x h image whose four quarters are red, green, blue and white (clockwise from top-left).
int Quarters(int w, int h) {
  const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  int soft = DxCreateSoftImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The top row uses 0 on the left and 1 on the right; the bottom row uses 3 on the left and 2
      // on the right, so the colours run clockwise. For 16 x 16, (12,12) is quarter 2, blue.
      int q = y < h / 2 ? (x < w / 2 ? 0 : 1) : (x < w / 2 ? 3 : 2);
      DxSetSoftImagePixel(soft, x, y, colours[q][0], colours[q][1], colours[q][2], 255);
    }
  int img = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return img;
}

// A w x h image: left half red, right half blue.
int RedBlue(int w, int h) {
  int soft = DxCreateSoftImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) DxSetSoftImagePixel(soft, x, y, x < w / 2 ? 255 : 0, 0, x < w / 2 ? 0 : 255, 255);
  int img = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return img;
}

struct Probe {
  int x, y;
  int r, g, b;
};

// Each probe is traced with its position, so a failing pixel names where it is.
void ExpectProbes(const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
    Rgba px = PixelAt(p.x, p.y);
    EXPECT_NEAR_RGB(px, p.r, p.g, p.b);
  }
}

TEST_F(KitTest, SkewedQuadPutsEachCornerOnItsPixel) {
  int img = Quarters(16, 16);
  FillScreen(0, 0, 0);
  // Top-left, top-right, bottom-right, bottom-left.
  ASSERT_EQ(DxDrawImageFloat(8, 6, 52, 12, 58, 54, 4, 48, img, 1), 0);
  // Each probe lies a pixel or two from its corner, inward or outward. A corner placed off by more
  // than that fails a probe.
  ExpectProbes({
      {9, 8, 255, 0, 0},      // just inside each corner: that corner's quarter
      {50, 13, 0, 255, 0},
      {55, 52, 0, 0, 255},
      {6, 46, 255, 255, 255},
      {7, 4, 0, 0, 0},        // just outside each corner: untouched
      {53, 9, 0, 0, 0},
      {59, 56, 0, 0, 0},
      {2, 48, 0, 0, 0},
  });
  DxCloseHandle(img);
}

TEST_F(KitTest, TransformTurnsAboutTheGivenPoint) {
  int img = RedBlue(16, 8);
  struct Case {
    const char* name;
    double angle;
    std::vector<Probe> probes;
  };
  // The image's top-left corner is the turning point, placed at (32, 32).
  const Case cases[] = {
      {"quarter turn", kPi / 2, {{28, 36, 255, 0, 0}, {28, 44, 0, 0, 255}, {36, 36, 0, 0, 0}, {28, 49, 0, 0, 0}}},
      {"eighth turn", kPi / 4, {{32, 37, 255, 0, 0}, {37, 43, 0, 0, 255}, {40, 33, 0, 0, 0}, {26, 33, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillScreen(0, 0, 0);
    // The turn is about image point (0,0), placed at screen (32,32). A positive quarter turn sends
    // the image's x axis down and its y axis left. Red then fills y 32 to 40 and blue fills 40 to
    // 48, over x 24 to 32, so (28,49) lies just past the end.
    ASSERT_EQ(DxDrawImageTransformedF(32, 32, 0, 0, 1, 1, float(c.angle), img, 1, 0, 0), 0);
    ExpectProbes(c.probes);
  }
  // About the image's centre, scaled by two: the 16 x 8 image stands 32 high and 16 wide,
  // red on top.
  FillScreen(0, 0, 0);
  // The image now spans x 24 to 40 and y 16 to 48, so (32,14), (22,32) and (41,32) each lie just
  // outside.
  ASSERT_EQ(DxDrawImageRotatedAt(32, 32, 2.0, kPi / 2, img, 1), 0);
  ExpectProbes({{32, 20, 255, 0, 0}, {32, 44, 0, 0, 255}, {32, 14, 0, 0, 0}, {22, 32, 0, 0, 0}, {41, 32, 0, 0, 0}});
  DxCloseHandle(img);
}

TEST_F(KitTest, SourceRectanglesScaleAndMirror) {
  int img = Quarters(8, 8);  // 4 x 4 quarters
  struct Case {
    const char* name;
    std::function<int()> draw;
    std::vector<Probe> probes;
  };
  // The scaled calls take destination corners, then source x, y, width and height. Swapping the
  // destination's x or y mirrors along that axis. The 8 x 4 top half becomes 32 x 16, a factor of
  // 4, with red on 0..16 and green on 16..32. A source from (4,4) to (12,12) only has its blue
  // quarter 4..8 inside the image, which maps to 0..16; the rest draws nothing.
  const Case cases[] = {
      {"top half doubled", [&] { return DxDrawImageRegionScaled(0, 0, 32, 16, 0, 0, 8, 4, img, 1); },
       {{4, 8, 255, 0, 0}, {20, 8, 0, 255, 0}, {4, 17, 0, 0, 0}, {33, 8, 0, 0, 0}}},
      {"top half mirrored", [&] { return DxDrawImageRegionScaled(32, 0, 0, 16, 0, 0, 8, 4, img, 1); },
       {{4, 8, 0, 255, 0}, {20, 8, 255, 0, 0}}},
      {"right half upside down", [&] { return DxDrawImageRegionScaled(0, 16, 8, 0, 4, 0, 4, 8, img, 1); },
       {{2, 2, 0, 0, 255}, {2, 12, 0, 255, 0}, {9, 2, 0, 0, 0}}},
      {"part reaching outside the image", [&] { return DxDrawImageRegionScaled(0, 0, 32, 32, 4, 4, 8, 8, img, 1); },
       {{4, 4, 0, 0, 255}, {12, 12, 0, 0, 255}, {20, 4, 0, 0, 0}, {4, 20, 0, 0, 0}}},
      {"region at its own size", [&] { return DxDrawImageRegionStretched(10, 10, 4, 4, 4, 4, img, 1); },
       {{11, 11, 0, 0, 255}, {13, 13, 0, 0, 255}, {14, 14, 0, 0, 0}}},
      {"fractional rectangle", [&] { return DxDrawImageStretchedF(10.0f, 10.0f, 26.0f, 18.0f, img, 1); },
       {{10, 10, 255, 0, 0}, {25, 17, 0, 0, 255}, {26, 10, 0, 0, 0}, {10, 18, 0, 0, 0}}},
      {"empty region", [&] { return DxDrawImageRegionStretched(10, 10, 0, 0, 0, 4, img, 1); }, {{10, 10, 0, 0, 0}}},
  };
  // Every draw must return 0, the empty region included, though it draws nothing. The fractional
  // rectangle covers x 10 to 25 and y 10 to 17, because its right and bottom edges are exclusive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillScreen(0, 0, 0);
    ASSERT_EQ(c.draw(), 0);
    ExpectProbes(c.probes);
  }
  DxCloseHandle(img);
}

TEST_F(KitTest, ClipRectangleKeepsEveryDrawInside) {
  int img = SolidImage(64, 64, 255, 0, 0, 255);
  FillScreen(0, 0, 0);
  // Area (10,12)-(30,40) has exclusive right and bottom edges, so (29,39) is inside while (30,20)
  // and (20,40) are outside.
  ASSERT_EQ(DxSetDrawArea(10, 12, 30, 40), 0);
  DxDrawImage(0, 0, img, 1);
  ExpectProbes({{10, 12, 255, 0, 0}, {29, 39, 255, 0, 0}, {9, 20, 0, 0, 0}, {30, 20, 0, 0, 0}, {20, 11, 0, 0, 0},
                {20, 40, 0, 0, 0}});
  // Shapes and quads are clipped the same way, also in an off-screen target.
  DxSetBlendMode(DX_BLEND_ALPHA, 255);
  // A green rect, then a red quad, under the same clip. The quad is drawn last, so (20,20) shows
  // red.
  DxDrawRect(0, 0, 64, 64, DxPackColor(0, 255, 0), 1);
  DxDrawImageFloat(0, 0, 64, 0, 64, 64, 0, 64, img, 1);
  ExpectProbes({{20, 20, 255, 0, 0}, {40, 20, 0, 0, 0}});
  // The clip set earlier is still applied after drawing switches to this 64 x 64 target.
  int target = DxMakeScreen(64, 64, 0);
  ASSERT_EQ(DxSetRenderTarget(target), 0);
  DxDrawImage(0, 0, img, 1);
  ExpectProbes({{20, 20, 255, 0, 0}, {40, 20, 0, 0, 0}});
  DxSetRenderTarget(0);
  DxCloseHandle(target);
  // Reset: the whole screen again.
  DxResetDrawArea();
  DxDrawImage(0, 0, img, 1);
  ExpectProbes({{40, 20, 255, 0, 0}, {0, 0, 255, 0, 0}});
  // An empty area draws nothing.
  FillScreen(0, 0, 0);
  // Left equals right, giving an area of zero width. Setting it still succeeds, but no pixel can
  // be drawn.
  ASSERT_EQ(DxSetDrawArea(5, 5, 5, 20), 0);
  DxDrawImage(0, 0, img, 1);
  ExpectProbes({{5, 10, 0, 0, 0}, {30, 30, 0, 0, 0}});
  DxResetDrawArea();
  DxCloseHandle(img);
}

TEST_F(KitTest, RectangleReadBackAnswersStraightColourAndZeroOutside) {
  FillScreen(0, 0, 0);
  DxDrawRect(0, 0, 2, 2, DxPackColor(10, 20, 30), 1);
  std::vector<uint32_t> px;
  // A 3 x 3 read from (-1,-1), row by row: index 0 is (-1,-1), 4 is (0,0) and 8 is (1,1). Colours
  // come back as 0xAARRGGBB, here 10, 20, 30 at full alpha.
  ASSERT_EQ(DxReadDrawScreenRect(-1, -1, 3, 3, &px), 0);
  ASSERT_EQ(px.size(), 9u);
  EXPECT_EQ(px[0], 0u);                   // outside the target
  EXPECT_EQ(px[4], 0xFF0A141Eu);          // (0, 0)
  EXPECT_EQ(px[8], 0xFF0A141Eu);          // (1, 1)
  DxDrawPixel(1, 1, DxPackColor(255, 255, 255));  // a draw in between is seen
  ASSERT_EQ(DxReadDrawScreenRect(1, 1, 1, 1, &px), 0);
  EXPECT_EQ(px[0], 0xFFFFFFFFu);
  // INT_MAX - 1 plus a width of 4 exceeds INT_MAX. The call still returns 0, and cells off the
  // target read 0.
  EXPECT_EQ(DxReadDrawScreenRect(INT_MAX - 1, 0, 4, 1, &px), 0);  // no overflow at the far edge
  EXPECT_EQ(px[0], 0u);
  // A zero width is refused with -1.
  EXPECT_EQ(DxReadDrawScreenRect(0, 0, 0, 1, &px), -1);
}

TEST_F(KitTest, ScreenCapturedIntoASoftImageShowsAsAPicture) {
  FillScreen(0, 0, 0);
  DxDrawRect(4, 4, 8, 8, DxPackColor(0, 200, 100), 1);
  // The soft image takes the screen's size, which is 64 x 64 here.
  int soft = DxCreateScreenSoftImage();
  int w = 0, h = 0;
  ASSERT_EQ(DxGetSoftImageSize(soft, &w, &h), 0);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  ASSERT_EQ(DxCaptureScreenToSoftImage(soft), 0);
  int r, g, b, a;
  DxGetSoftImagePixel(soft, 5, 5, &r, &g, &b, &a);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(a, 255);
  int img = DxCreateImageFromSoftImage(soft);
  FillScreen(0, 0, 0);
  DxDrawImage(20, 0, img, 1);
  EXPECT_NEAR_RGB(PixelAt(25, 5), 0, 200, 100);
  DxCloseHandle(img);
  DxDeleteSoftImage(soft);
  EXPECT_EQ(DxCaptureScreenToSoftImage(soft), -1);  // closed
}

TEST_F(KitTest, ExtremeCoordinatesDrawTheVisiblePart) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    std::vector<Probe> probes;
  };
  const uint32_t red = DxPackColor(255, 0, 0);
  // Each shape spans INT_MIN to INT_MAX, and only the part on the 64 x 64 screen must appear. The
  // outline's left and right sides lie off screen, so row 15 stays black between rows 10 and 19.
  // The 4-wide line at y = 30 also covers row 29.
  const Case cases[] = {
      {"filled rect", [&] { DxDrawRect(INT_MIN, 10, INT_MAX, 20, red, 1); },
       {{0, 10, 255, 0, 0}, {63, 19, 255, 0, 0}, {30, 20, 0, 0, 0}}},
      {"outline rect", [&] { DxDrawRect(INT_MIN, 10, INT_MAX, 20, red, 0); },
       {{30, 10, 255, 0, 0}, {30, 19, 255, 0, 0}, {30, 15, 0, 0, 0}}},
      {"thin line", [&] { DxDrawLine(INT_MIN, 30, INT_MAX, 30, red, 1); }, {{5, 30, 255, 0, 0}, {60, 30, 255, 0, 0}}},
      {"thick line", [&] { DxDrawLine(INT_MAX, 30, INT_MIN, 30, red, 4); }, {{5, 30, 255, 0, 0}, {60, 29, 255, 0, 0}}},
      {"line wholly outside", [&] { DxDrawLine(INT_MIN, -5, INT_MAX, -5, red, 3); }, {{5, 0, 0, 0, 0}}},
      {"huge ellipse", [&] { DxDrawEllipse(32, 32, INT_MAX, INT_MAX, red, 1, 1); }, {{32, 32, 255, 0, 0}}},
      {"huge stretched image", [&] {
         int img = SolidImage(2, 2, 255, 0, 0, 255);
         DxDrawImageStretched(INT_MIN, INT_MIN, INT_MAX, INT_MAX, img, 1);
         DxCloseHandle(img);
       },
       {{32, 32, 255, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillScreen(0, 0, 0);
    c.draw();
    ExpectProbes(c.probes);
  }
}

TEST_F(KitTest, TrianglesAndEllipsesFillTheirArea) {
  FillScreen(0, 0, 0);
  // The triangle's left side runs from (10,10) to (30,40), reaching x ≈ 23 on row 30, so (12,30)
  // lies outside.
  DxDrawTriangle(10, 10, 50, 10, 30, 40, DxPackColor(0, 255, 0), 1);
  ExpectProbes({{30, 20, 0, 255, 0}, {12, 30, 0, 0, 0}});
  FillScreen(0, 0, 0);
  // Radii 20 and 10 about (32,32): (50,32) and (32,40) are inside, while (55,32) and (32,45) are
  // outside.
  DxDrawEllipse(32, 32, 20, 10, DxPackColor(0, 0, 255), 1, 1);
  ExpectProbes({{32, 32, 0, 0, 255}, {50, 32, 0, 0, 255}, {32, 40, 0, 0, 255}, {32, 45, 0, 0, 0}, {55, 32, 0, 0, 0}});
  FillScreen(0, 0, 0);
  // Fill flag 0 with thickness 3 draws only a ring. The centre stays black, and (52,32) on the rim
  // turns blue.
  DxDrawEllipse(32, 32, 20, 10, DxPackColor(0, 0, 255), 0, 3);
  ExpectProbes({{32, 32, 0, 0, 0}, {52, 32, 0, 0, 255}});
}

}  // namespace
