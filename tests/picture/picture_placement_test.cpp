// Where pictures are placed: anchors, zooms, changes in progress, turning, text origins,
// the wrap of looping maps and the pivot zoom.
#include <cmath>

#include "map/game_map.h"
#include "map/map_units.h"
#include "picture_draw_fixture.h"

namespace {

class PicturePlacementTest : public PictureDrawTest {
 protected:
  // A picture record with a cell size and no image: placement needs none.
  static Game_Picture Sized(int w, int h, double x, double y, uint16_t anchor, double zoom = 100) {
    // Each value equals its From twin, so no change is in progress and placement reads the value
    // alone.
    Game_Picture p;
    p.width = p.widthFrom = w;
    p.height = p.heightFrom = h;
    p.x = p.xFrom = x;
    p.y = p.yFrom = y;
    p.anchor = p.anchorFrom = anchor;
    p.zoomX = p.zoomXFrom = p.zoomY = p.zoomYFrom = zoom;
    p.opacity = p.opacityFrom = 255;
    p.notReady = false;
    return p;
  }
};

// Centred at 200 %, the 64 x 32 cell becomes 128 x 64 about (100, 100): 36..164 by 68..132. The
// moving case has 5 of its 10 frames left, so x is halfway from 100 to 200, at 150, giving
// 86..214. Anchor 4 puts the bottom-right corner on the position. A negative zoom gives a right
// edge of 40, left of the left edge at 50.
TEST_F(PicturePlacementTest, AnchorsZoomsAndChanges) {
  struct Case {
    const char* name;
    Game_Picture p;
    double left, top, right, bottom;
  };
  Game_Picture moving = Sized(64, 32, 200, 100, 1, 200);
  moving.xFrom = 100;
  moving.framesTotal = 10;
  moving.framesLeft = 5;
  const Case cases[] = {
      {"centre at 200 %", Sized(64, 32, 100, 100, 1, 200), 36, 68, 164, 132},
      {"moving, half way", moving, 86, 68, 214, 132},
      {"bottom-right", Sized(32, 32, 320, 240, 4), 288, 208, 320, 240},
      {"top-left", Sized(10, 10, 5, 6, 0), 5, 6, 15, 16},
      {"mirrored by a negative zoom", Sized(10, 10, 50, 50, 0, -100), 50, 50, 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PicturePlacement at = PlacePicture(c.p);
    EXPECT_EQ(at.shape, PictureShape::kAxisAligned);
    EXPECT_DOUBLE_EQ(at.rectLeft, c.left);
    EXPECT_DOUBLE_EQ(at.rectTop, c.top);
    EXPECT_DOUBLE_EQ(at.rectRight, c.right);
    EXPECT_DOUBLE_EQ(at.rectBottom, c.bottom);
  }
}

TEST_F(PicturePlacementTest, TurnedImageKeepsItsCentreATurnedTextItsAnchorCorner) {
  // The 32 x 32 image anchored bottom-right at (320, 240) has its centre at (304, 224), and
  // turning keeps it there.
  Game_Picture image = Sized(32, 32, 320, 240, 4);
  image.angle = image.angleFrom = 900;
  const PicturePlacement a = PlacePicture(image);
  EXPECT_EQ(a.shape, PictureShape::kRotated);
  EXPECT_DOUBLE_EQ(a.centreX, 304);
  EXPECT_DOUBLE_EQ(a.centreY, 224);

  Game_Picture text = Sized(40, 20, 320, 240, 4);
  text.isText = true;
  text.angle = text.angleFrom = 900;
  const PicturePlacement t = PlacePicture(text);
  // The bottom-right corner, the origin plus the turned size, stays on the position.
  const double c = std::cos(t.theta), s = std::sin(t.theta);
  // With these numbers the quarter turn gives c near 0 and s near 1. The origin is therefore (340,
  // 200): 340 - 20 = 320 and 200 + 40 = 240.
  EXPECT_NEAR(t.textOriginX + c * 40 - s * 20, 320, 1e-6);
  EXPECT_NEAR(t.textOriginY + s * 40 + c * 20, 240, 1e-6);
  EXPECT_NEAR(t.textOriginX, 340, 1e-6);
  EXPECT_NEAR(t.textOriginY, 200, 1e-6);
}

// The rectangle 300..340 by 220..260, zoomed 200 % about (320, 240), doubles each edge's distance
// from the pivot, giving 280..360 by 200..280.
TEST_F(PicturePlacementTest, PivotZoomScalesAboutThePivot) {
  Game_Picture p = Sized(40, 40, 300, 220, 0);
  p.pivotX = p.pivotXFrom = 320;
  p.pivotY = p.pivotYFrom = 240;
  p.pivotZoom = p.pivotZoomFrom = 200;
  const PicturePlacement at = PlacePicture(p);
  EXPECT_DOUBLE_EQ(at.rectLeft, 280);
  EXPECT_DOUBLE_EQ(at.rectTop, 200);
  EXPECT_DOUBLE_EQ(at.rectRight, 360);
  EXPECT_DOUBLE_EQ(at.rectBottom, 280);
}

// The corners make a square from 100 to 200 with its centroid at 150. A 50 % zoom halves each
// corner's distance from the centroid, so 100 becomes 125 and 200 becomes 175.
TEST_F(PicturePlacementTest, FourCornersTurnAndZoomAboutTheirCentroid) {
  Game_Picture p = Sized(8, 8, 0, 0, 0);
  p.fourCorner = true;
  p.cornerX = p.cornerXFrom = {100, 200, 100, 200};
  p.cornerY = p.cornerYFrom = {100, 100, 200, 200};
  p.zoomX = p.zoomXFrom = 50;
  p.zoomY = p.zoomYFrom = 50;
  const PicturePlacement at = PlacePicture(p);
  EXPECT_EQ(at.corners[0].x, 125);
  EXPECT_EQ(at.corners[0].y, 125);
  EXPECT_EQ(at.corners[3].x, 175);
  EXPECT_EQ(at.corners[3].y, 175);
}

TEST_F(PicturePlacementTest, ValuesAtTheEndsOfTheRangeStayInIt) {
  constexpr int32_t kMax = 2147483647, kMin = -kMax - 1;
  Game_Picture p = Sized(10, 10, kMax, kMax, 0);
  p.angle = p.angleFrom = kMax;
  p.opacity = p.opacityFrom = kMax;
  p.ApplyEffect(11, kMax, kMax, 0, 0, 0);  // a local offset past the last pixel
  p.ApplyEffect(13, kMax, 0, 0, 0, 0);
  p.ApplyEffect(14, kMax, 0, 0, 0, 0);
  const PicturePlacement at = PlacePicture(p);
  // An angle and an opacity at the int32 maximum come through placement unchanged.
  EXPECT_EQ(at.angle, kMax);
  EXPECT_EQ(at.opacity, kMax);

  // Corners a whole range apart, zoomed as far as a pivot zoom goes about the first pixel.
  Game_Picture q = Sized(8, 8, 0, 0, 0);
  q.fourCorner = true;
  q.cornerX = q.cornerXFrom = {double(kMin), double(kMax), double(kMin), double(kMax)};
  q.cornerY = q.cornerYFrom = {0, 0, 10, 10};
  // corners[1].x may go far past the int32 range, while corners[0].x stays at kMin.
  q.ApplyEffect(4, kMin, 0, kMax, 0, 0);
  const PicturePlacement c = PlacePicture(q);
  EXPECT_EQ(c.corners[0].x, kMin);
  EXPECT_GT(c.corners[1].x, 9e16);  // about 2^32 x 2^31 / 100
}

class PictureWrapTest : public PicturePlacementTest {
 protected:
  void SetUp() override {
    PicturePlacementTest::SetUp();
    ChipSize = 16;
    GameMap.loopHorizontal = true;
    GameMap.mapWidth = 20;  // 320 pixels: the wrap's low bound is -160
    // displayX 0 keeps the screen's left edge at the map's left edge.
    GameMap.displayX = 0;
  }
};

// x = -200 is below the low bound of -160, so one map width is added: -200 + 320 = 120.
// wrapOffsetX records the 320, and property 0 reports the wrapped 120.
TEST_F(PictureWrapTest, LoopingMapWrapsByTheMapWidthAndPropertyZeroFollows) {
  Game_Picture p = Sized(16, 16, -200, 10, 0);
  p.scrollLinked = true;
  p.Draw(false);
  EXPECT_DOUBLE_EQ(p.drawnLeft, 120);
  EXPECT_EQ(p.wrapOffsetX, 320);
  EXPECT_EQ(p.GetProperty(0), 120);
}

TEST_F(PictureWrapTest, FarPositionsWrapByDivisionOlderDataTwiceAtMost) {
  struct Case {
    int version;
    double x;
    double left;
  };
  // At version 340, -2000000000 is an exact multiple of 320 and wraps to 0. At 339, -2000 gains
  // only two widths, giving -1360. Going up, 2000 loses five widths, to 400, since four would
  // leave 720, past 640.
  for (const Case& c : {Case{340, -2000000000.0, 0}, Case{339, -2000, -1360},
                        Case{340, 2000, 2000 - 5 * 320}}) {
    SCOPED_TRACE(c.version);
    GameDataVersion = c.version;
    Game_Picture p = Sized(16, 16, c.x, 10, 0);
    p.scrollLinked = true;
    p.Draw(false);
    EXPECT_DOUBLE_EQ(p.drawnLeft, c.left);
  }
}

TEST_F(PictureWrapTest, MapNoTilesWideDoesNotWrap) {
  // With a map zero tiles wide, the position stays as it is and no offset is recorded.
  GameMap.mapWidth = 0;
  Game_Picture p = Sized(16, 16, -2000000000.0, 10, 0);
  p.scrollLinked = true;
  p.Draw(false);
  EXPECT_DOUBLE_EQ(p.drawnLeft, -2000000000.0);
  EXPECT_EQ(p.wrapOffsetX, 0);
}

TEST(PictureLoopShifts, CountsByDivision) {
  // A position one past either bound, -161 or 641, shifts by one width, and one on the bound does
  // not shift. A width of 0 or below yields no shift. With the last argument true, -100000 gets 2
  // shifts, far fewer than division would give, which matches the wrap of older data.
  EXPECT_EQ(LoopShifts(-161, -160, 640, 320, false), 1);
  EXPECT_EQ(LoopShifts(-160, -160, 640, 320, false), 0);
  EXPECT_EQ(LoopShifts(641, -160, 640, 320, false), -1);
  EXPECT_EQ(LoopShifts(-100000, -160, 640, 0, false), 0);
  EXPECT_EQ(LoopShifts(-100000, -160, 640, -5, true), 0);
  EXPECT_EQ(LoopShifts(-100000, -160, 640, 320, true), 2);
}

}  // namespace
