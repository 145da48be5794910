// Sized pictures: shapes and nine-slice frames.
#include "picture/picture_draw_kinds.h"
#include "picture_draw_fixture.h"

namespace {

class PictureShapesTest : public PictureDrawTest {
 protected:
  // Builds a sized picture with no image: divisionsX and divisionsY hold its width and height in
  // pixels, shapeKind picks the shape and shapeParam defaults to -1. Opacity and its From value
  // are both 255, so the draw sees full opacity.
  static Game_Picture Shape(int kind, int w, int h, int32_t param = -1) {
    Game_Picture p;
    p.id = 1;
    p.isSized = true;
    p.shapeKind = kind;
    p.shapeParam = param;
    p.divisionsX = w;
    p.divisionsY = h;
    p.opacity = p.opacityFrom = 255;
    p.notReady = false;
    return p;
  }
};

TEST_F(PictureShapesTest, GradientDigitsAndStrips) {
  const GradientColours g = GradientOfDigits(900009);
  EXPECT_EQ(g.a, (std::array<int32_t, 3>{0, 0, 255}));
  EXPECT_EQ(g.b, (std::array<int32_t, 3>{255, 0, 0}));
  // Kind 4 fills the 10 x 4 box with a gradient whose parameter is the same code checked just
  // above.
  Game_Picture p = Shape(4, 10, 4, 900009);
  p.Draw(true);
  EXPECT_RGB_NEAR(Pixel(0, 1), 255, 0, 0);
  // Colour B is at the left column and colour A is reached toward the right. Column 9 of 10 is
  // 9/10 of the way, so red is 255 × 0.1 ≈ 26 and blue is 255 × 0.9 ≈ 229.
  EXPECT_RGB_NEAR(Pixel(9, 1), 26, 0, 229);
  // Column 10 lies past the 10-pixel width, so it stays black.
  EXPECT_RGB_NEAR(Pixel(10, 1), 0, 0, 0);
}

TEST_F(PictureShapesTest, GradientFarWiderThanTheScreenDrawsItsVisibleStrips) {
  // This width is close to the int32 limit, so the strip arithmetic is run near its edge. With x
  // at -1000, screen column 0 is picture column 1000.
  Game_Picture p = Shape(4, 2000000000, 4, 900009);
  p.x = p.xFrom = -1000;
  p.Draw(true);
  // Strip 1000 of 2000000000 still shows colour B.
  EXPECT_RGB_NEAR(Pixel(0, 1), 255, 0, 0);
  // Column 1063 is only about 5 × 10^-7 of the way to colour A, so it rounds to pure B.
  EXPECT_RGB_NEAR(Pixel(63, 1), 255, 0, 0);
}

TEST_F(PictureShapesTest, ShapesTakeTheTintAsTheirColour) {
  Game_Picture p = Shape(0, 8, 8);
  // Shapes draw white, as the line case below shows. A red tint of -255 takes red to 0 and leaves
  // green and blue at 255.
  p.colourR = p.colourRFrom = -255;
  p.Draw(true);
  EXPECT_RGB_NEAR(Pixel(4, 4), 0, 255, 255);
}

TEST_F(PictureShapesTest, LineOfNoHeightIsDrawnASquareIsNot) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    Background(0, 0, 0);
    Game_Picture p = Shape(kind, 20, 0);
    p.y = p.yFrom = 5;
    p.Draw(true);
    // A 20 x 0 box still draws kind 1 as a one-pixel line at y = 5. Kind 0 has no area and leaves
    // the background black.
    const int v = kind == 1 ? 255 : 0;
    EXPECT_RGB_NEAR(Pixel(10, 5), v, v, v);
  }
}

TEST_F(PictureShapesTest, NineSliceLayout) {
  const auto areas = NineSliceLayout(0, 0, 100, 60, 16, 16, true);
  ASSERT_EQ(areas.size(), 9u);
  for (const NineSliceArea& a : areas) {
    // Cells count row by row: 4 is the centre, 1 the top edge and 3 the left edge. The centre
    // spans 100 - 2·16 by 60 - 2·16.
    if (a.cell == 4) {
      EXPECT_EQ(a.x2 - a.x1, 68);
      EXPECT_EQ(a.y2 - a.y1, 28);
      // The tiling offset centres the pattern. By the rule spelled out for ty, the x offset is
      // ((100 - 16) % 32) / 2 = 20 / 2 = 10, and ty is (44 % 32) / 2 = 6.
      EXPECT_EQ(a.tx, 10);
      EXPECT_EQ(a.ty, ((60 - 16) % 32) / 2);
      EXPECT_TRUE(a.tiled);
    }
    if (a.cell == 1) {
      EXPECT_EQ(a.tx, 10);
    }
    if (a.cell == 3) {
      EXPECT_EQ(a.tx, 0);
    }
  }
  // A corner width of 0 yields no areas at all.
  EXPECT_TRUE(NineSliceLayout(0, 0, 100, 60, 0, 16, true).empty());
  // A frame no larger than its corners has no edges.
  EXPECT_EQ(NineSliceLayout(0, 0, 32, 32, 16, 16, false).size(), 4u);
}

TEST_F(PictureShapesTest, NineSliceDrawsCornersAndTilesTheCentre) {
  // A 6 x 6 image of 2 x 2 cells: corners red, edges green, centre blue.
  Game_Picture p = Shape(-1, 20, 12);
  std::vector<std::array<int, 3>> colours;
  for (int cell = 0; cell < 9; ++cell)
    colours.push_back(cell == 4 ? std::array<int, 3>{0, 0, 255}
                                : (cell % 2 == 0 ? std::array<int, 3>{255, 0, 0} : std::array<int, 3>{0, 255, 0}));
  // The 3 x 3 cells are 2 x 2 pixels each. Their handles are lent to the shape picture, whose
  // width and height of 2 give the cell size.
  Game_Picture cells = CellsPicture(2, 2, colours);
  p.imageHandle = cells.imageHandle;
  p.cellHandles = cells.cellHandles;
  p.width = 2;
  p.height = 2;
  // Each cell is one solid colour, so stretched and tiled edges must agree at every probe.
  for (bool tiled : {false, true}) {
    SCOPED_TRACE(tiled);
    Background(0, 0, 0);
    p.tileEdges = tiled;
    p.Draw(true);
    EXPECT_RGB_NEAR(Pixel(0, 0), 255, 0, 0);
    EXPECT_RGB_NEAR(Pixel(19, 11), 255, 0, 0);
    EXPECT_RGB_NEAR(Pixel(10, 0), 0, 255, 0);
    EXPECT_RGB_NEAR(Pixel(10, 6), 0, 0, 255);
    EXPECT_RGB_NEAR(Pixel(20, 6), 0, 0, 0);
  }
}

TEST_F(PictureShapesTest, NarrowNineSliceImageDrawsWithoutFault) {
  Game_Picture p = Shape(-1, 20, 12);
  Game_Picture cells = CellsPicture(1, 1, std::vector<std::array<int, 3>>(9, {255, 255, 255}));
  p.cellHandles = cells.cellHandles;
  p.width = 0;  // a 2-pixel image has cells 0 wide
  p.height = 0;
  p.tileEdges = true;
  p.Draw(true);
  // Cells of zero size leave nothing to tile, and the centre stays black.
  EXPECT_RGB_NEAR(Pixel(10, 6), 0, 0, 0);
}

TEST_F(PictureShapesTest, NineSliceAtTheLastPixelsDrawsNothingOnTheScreen) {
  Game_Picture cells = CellsPicture(2, 2, std::vector<std::array<int, 3>>(9, {255, 255, 255}));
  // The two ends of the int32 range, zoomed 1000-fold, put the frame far off screen. Nothing may
  // land at (10, 10).
  for (double x : {2147483647.0, -2147483648.0}) {
    SCOPED_TRACE(x);
    Game_Picture p = Shape(-1, 100, 100);
    p.cellHandles = cells.cellHandles;
    p.width = p.height = 2;
    p.tileEdges = true;
    p.x = p.xFrom = x;
    p.zoomX = p.zoomXFrom = 100000;
    p.Draw(true);
    EXPECT_RGB_NEAR(Pixel(10, 10), 0, 0, 0);
  }
}

TEST_F(PictureShapesTest, TrianglePointsByItsParameter) {
  struct Case {
    int32_t param;
    int x, y;  // a pixel inside near the tip's opposite side
  };
  // Param 1 puts the wide side at the top, 4 at the bottom, 2 at the right and 3 at the left; each
  // probe lies next to that side.
  for (const Case& c : {Case{1, 16, 2}, Case{4, 16, 29}, Case{2, 29, 16}, Case{3, 2, 16}}) {
    SCOPED_TRACE(c.param);
    Background(0, 0, 0);
    Game_Picture p = Shape(3, 32, 32, c.param);
    p.shapeFilled = 1;
    p.Draw(true);
    EXPECT_RGB_NEAR(Pixel(c.x, c.y), 255, 255, 255);
  }
}

}  // namespace
