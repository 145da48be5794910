// The numbered properties of a picture.
#include "picture/picture_properties.h"
#include "picture_draw_fixture.h"
#include "sound_input/input.h"

namespace {

// Fixture over the draw fixture. Shown() gives a visible 32×16 picture whose current and start
// values match, so each property read gives the same value however far a move has run.
class PicturePropertiesTest : public PictureDrawTest {
 protected:
  static Game_Picture Shown() {
    Game_Picture p;
    p.width = p.widthFrom = 32;
    p.height = p.heightFrom = 16;
    p.x = p.xFrom = 10;
    p.y = p.yFrom = 20;
    p.opacity = p.opacityFrom = 255;
    // A fresh record starts with notReady set, so it is cleared here for the picture to count as
    // shown.
    p.notReady = false;
    return p;
  }
};

TEST_F(PicturePropertiesTest, Table) {
  // Each case sets the global data version, edits a fresh Shown() picture through setUp, reads one
  // property number and compares the result.
  struct Case {
    const char* name;
    int version;
    void (*setUp)(Game_Picture&);
    int32_t property;
    int32_t expected;
  };
  // At version 340 an erased picture answers -1 for property 0 and 0 for property 9; at 339
  // property 0 still gives the last x, 10. Property 7 gives the smaller zoom: X 100 and Y 50 give
  // 50, X 50 and Y 80 give 50. Width ignores zoom (32 at 200 %) unless sized: 30 × 200 % gives 60.
  // Delays of 0 and -1 are not counted, so 34 and 35 give 3 and 5 from {0, -1, 5, 3}. The last
  // case starts at -1e300 (left equals total) and is held to INT32_MIN.
  const Case cases[] = {
      {"erased: -1", 340, [](Game_Picture& p) { p.erased = true; }, 0, -1},
      {"erased: shown 0", 340, [](Game_Picture& p) { p.erased = true; }, 9, 0},
      {"erased, older data: last value", 339, [](Game_Picture& p) { p.erased = true; }, 0, 10},
      {"36", 340, [](Game_Picture&) {}, 36, -1},
      {"-1", 340, [](Game_Picture&) {}, -1, -1},
      {"x", 340, [](Game_Picture&) {}, 0, 10},
      {"zoom X 100, Y 50", 340, [](Game_Picture& p) { p.zoomY = p.zoomYFrom = 50; }, 7, 50},
      {"zoom X 50, Y 80", 340, [](Game_Picture& p) { p.zoomX = p.zoomXFrom = 50, p.zoomY = p.zoomYFrom = 80; }, 7, 50},
      {"width ignores zoom", 340, [](Game_Picture& p) { p.zoomX = 200; }, 2, 32},
      {"sized width with zoom", 340, [](Game_Picture& p) { p.isSized = true, p.divisionsX = 30, p.zoomX = 200; }, 2, 60},
      {"anchor 4", 340, [](Game_Picture& p) { p.anchor = 4; }, 24, 22},
      {"anchor 9", 340, [](Game_Picture& p) { p.anchor = 9; }, 24, 0},
      {"smallest delay", 340, [](Game_Picture& p) { p.delayedOps = {{0, 2}, {-1, 2}, {5, 2}, {3, 2}}; }, 34, 3},
      {"largest delay", 340, [](Game_Picture& p) { p.delayedOps = {{0, 2}, {-1, 2}, {5, 2}, {3, 2}}; }, 35, 5},
      {"no delay left", 340, [](Game_Picture& p) { p.delayedOps = {{0, 2}}; }, 34, -1},
      {"colour unchanged", 340, [](Game_Picture&) {}, 27, 100},
      {"colour -255", 340, [](Game_Picture& p) { p.colourG = p.colourGFrom = -255; }, 28, 0},
      {"not four-corner", 340, [](Game_Picture&) {}, 13, -1},
      {"corner 4 Y", 340, [](Game_Picture& p) { p.fourCorner = true, p.cornerY = p.cornerYFrom = {1, 2, 3, 4}; }, 20, 4},
      {"not text", 340, [](Game_Picture&) {}, 10, -1},
      {"frames left as stored", 340, [](Game_Picture& p) { p.framesLeft = -1; }, 33, -1},
      {"far positions held to 32 bits", 340,
       [](Game_Picture& p) { p.x = 1e300, p.xFrom = -1e300, p.framesTotal = p.framesLeft = 2147483647; }, 0,
       -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GameDataVersion is global and outlives the case, so each case sets it again.
    GameDataVersion = c.version;
    Game_Picture p = Shown();
    c.setUp(p);
    EXPECT_EQ(p.GetProperty(c.property), c.expected);
  }
}

TEST_F(PicturePropertiesTest, StoppedMovieNearItsEndAnswersItsLength) {
  // The length 1000 equals 40000 × 25 / 1000. The last line's 0 fits the same product with the
  // first argument raised to 1: 25 / 1000 drops to 0.
  const MovieTiming t = MovieTimingOf(40000, 25, 990);
  EXPECT_EQ(t.lengthMs, 1000);
  // With the second argument false, 990 is raised to the length 1000 but 900 answers itself. Only
  // a position close to the end snaps; with true, 990 stays.
  EXPECT_EQ(MoviePositionProperty(t, false), 1000);
  EXPECT_EQ(MoviePositionProperty(t, true), 990);
  EXPECT_EQ(MoviePositionProperty(MovieTimingOf(40000, 25, 900), false), 900);
  EXPECT_EQ(MovieTimingOf(0, 25, 0).lengthMs, 0);  // a frame time below 1 counts as 1
}

TEST_F(PicturePropertiesTest, MouseOverATurnedPictureUsesTheTurnedTestFrom230) {
  // A long thin picture turned by a tenth of a degree: its box's corner lies outside it.
  InputState.MouseX = 120;
  InputState.MouseY = 242;
  // The mouse sits at a corner of the unturned bounds: version 229 answers property 8 with 1,
  // version 230 with 0.
  for (int version : {229, 230}) {
    SCOPED_TRACE(version);
    GameDataVersion = version;
    Game_Picture p = Shown();
    p.width = p.widthFrom = 400;
    p.height = p.heightFrom = 4;
    p.x = p.xFrom = 320;
    p.y = p.yFrom = 240;
    p.anchor = p.anchorFrom = 1;
    p.cellHandles = {1};
    p.angle = p.angleFrom = 1;
    EXPECT_EQ(p.GetProperty(8), version < 230 ? 1 : 0);
  }
  // The mouse at (320, 240) is expected inside a plain, unturned 32×16 picture placed at (300,
  // 230).
  InputState.MouseX = 320;
  InputState.MouseY = 240;
  Game_Picture p = Shown();
  p.x = p.xFrom = 300;
  p.y = p.yFrom = 230;
  EXPECT_EQ(p.GetProperty(8), 1);
}

// Property 8 of a picture carried by characters: each key in turn is measured through the
// routine the caller hands in (the sprite places the picture), then tested, until one is
// under the mouse; key -999 tests the picture where it lies itself.
std::vector<std::pair<int32_t, int32_t>> g_measured;
// Globals, because the routine is a lambda without captures: it can reach the picture and log its
// calls only through them.
Game_Picture* g_carried = nullptr;

TEST_F(PicturePropertiesTest, UnderTheMouseMeasuresEachCarrierThroughTheCaller) {
  InputState.MouseX = 5;
  InputState.MouseY = 5;
  Game_Picture p = Shown();  // at 10..42 x 20..36: not under the mouse itself
  p.id = 4;
  // Key -999 tests the picture in place and never reaches the routine. Key -2 is measured but
  // leaves the box alone. Key 3 sets the drawn box to 0..10, which holds the mouse at (5, 5), so
  // the search stops there with 1.
  p.attachMeasureKeys = {{-999, 0}, {-2, 0}, {3, 1}};
  g_carried = &p;
  auto measure = [](int32_t key, int32_t id) {
    g_measured.emplace_back(key, id);
    if (key == 3) g_carried->drawnLeft = g_carried->drawnTop = 0, g_carried->drawnRight = g_carried->drawnBottom = 10;
  };
  g_measured.clear();
  EXPECT_EQ(p.GetProperty(8, measure), 1);
  // Each call passes the key and the picture's id, 4, in key order, and -999 is absent.
  EXPECT_EQ(g_measured, (std::vector<std::pair<int32_t, int32_t>>{{-2, 4}, {3, 4}}));
  EXPECT_EQ(p.GetProperty(8), 0) << "without the routine no carrier places it anew";
}

}  // namespace
