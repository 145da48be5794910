/*
 * Frame-by-frame tests of the map's scrolling, shaking, zoom and animation clock, each advanced
 * through the event runner's map update. The fixture builds a 100 × 100 map of 32-pixel tiles with
 * a 640 × 480 view. Display coordinates are in quarter pixels, so the right edge is reached at
 * (100 × 32 − 640) × 4 = 10240. The table test resets the map state before each case, then runs
 * the case's start, advances its frames and checks the fields.
 */
#include "map/map_test_support.h"
#include "map/map_units.h"
#include "interpreter/event_runner.h"

namespace {

class MapUpdateTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    MakeMap(100, 100);
    // TileSize may be unset, so it is written only when it exists.
    if (GameBasicSettings.TileSize) *GameBasicSettings.TileSize = 32;
    SetMapUnits(32, 60, 640, 480, 1);
  }
  void Frames(int n) {
    // One call is one frame of the map's update.
    for (int i = 0; i < n; ++i) LiveEventRunner().UpdateMap();
  }
};

TEST_F(MapUpdateTest, ScrollShakeAndZoomExamples) {
  struct Case {
    const char* what;
    void (*start)();
    int frames;
    void (*check)();
  } cases[] = {
      {"scroll (0, 64, 8): down 64 in one frame", [] { GameMap.StartScroll(0, 64, 8); }, 1,
       [] {
         EXPECT_EQ(GameMap.displayY, 64);
         EXPECT_EQ(GameMap.displayX, 0);
         EXPECT_EQ(GameMap.scrollRestY, 0);
       }},
      {"scroll (30, 40, 2): speeds 4 and 6", [] { GameMap.StartScroll(30, 40, 2); }, 0,
       [] {
         EXPECT_EQ(GameMap.scrollSpeedX, 4);
         EXPECT_EQ(GameMap.scrollSpeedY, 6);
         EXPECT_EQ(GameMap.scrollDirectionX, 6);
         EXPECT_EQ(GameMap.scrollDirectionY, 2);
       }},
      {"scroll (0, 0, s): speed 1", [] { GameMap.StartScroll(0, 0, 3); }, 1,
       [] {
         EXPECT_EQ(GameMap.scrollSpeedX, 1);
         EXPECT_EQ(GameMap.scrollSpeedY, 1);
         EXPECT_EQ(GameMap.displayX, 0);
       }},
      {"scroll left stops at 0", [] { GameMap.StartScroll(-40, 0, 8); }, 2,
       [] { EXPECT_EQ(GameMap.displayX, 0); }},
      {"shake for 100000 frames never ends", [] { GameMap.StartShake(2, 3, 1, 100000); }, 50,
       [] { EXPECT_EQ(GameMap.shake[1].duration, 100001); }},
      {"shake of duration 0 never moves", [] { GameMap.StartShake(2, 3, 0, 0); }, 3,
       [] {
         EXPECT_EQ(GameMap.shake[0].offset, 0);
         EXPECT_EQ(GameMap.shakeOffsetY, 0);
       }},
      {"shake of duration 1: one frame's move", [] { GameMap.StartShake(2, 3, 0, 1); }, 1,
       [] {
         EXPECT_EQ(GameMap.shake[0].offset, 230);
         // 32 × 230 / 2048 is 7360 / 2048, which truncates to 3 pixels.
         EXPECT_EQ(GameMap.shakeOffsetY, 32 * 230 / 2048);
       }},
      {"shake of duration 1 goes on until it would cross 0", [] { GameMap.StartShake(2, 3, 0, 1); }, 5,
       [] { EXPECT_EQ(GameMap.shake[0].offset, 230); }},
      {"... and then stops at 0", [] { GameMap.StartShake(2, 3, 0, 1); }, 6,
       [] {
         EXPECT_EQ(GameMap.shake[0].offset, 0);
         EXPECT_EQ(GameMap.shake[0].duration, 0);
       }},
      {"other shake channels do nothing", [] { GameMap.StartShake(2, 3, 2, 10); }, 1,
       [] { EXPECT_EQ(GameMap.shake, (std::array<ShakeChannel, 2>{})); }},
      {"zoom (100, 80, 200, 30), first frame", [] { GameMap.SetZoomEffect(100, 80, 200, 30); }, 1,
       [] {
         EXPECT_EQ(GameMap.zoomCenterX, 100);
         EXPECT_EQ(GameMap.zoomCenterY, 80);
         EXPECT_EQ(GameMap.zoomPercent, 104);
       }},
      {"zoom (100, 80, 200, 30), last frame", [] { GameMap.SetZoomEffect(100, 80, 200, 30); }, 30,
       [] {
         EXPECT_EQ(GameMap.zoomPercent, 200);
         EXPECT_EQ(GameMap.zoomStartPercent, 200);
       }},
      {"zoom with 0 frames and frames left (a loaded save)",
       [] {
         GameMap.zoomTargetPercent = 150;
         GameMap.zoomFrames = 0;
         GameMap.zoomFramesLeft = 3;
       },
       1, [] { EXPECT_EQ(GameMap.zoomPercent, 150 - 2 * 50); }},
  };
  for (const Case& c : cases) {
    // The reset covers the map state, the position and any scroll, so no case's scroll, shake or
    // zoom carries into the next.
    GameMap.ResetState();
    GameMap.mapId = 1;
    GameMap.displayX = GameMap.displayY = 0;
    GameMap.StartScroll(0, 0, 0);
    GameMap.scrollRestX = GameMap.scrollRestY = 0;
    SCOPED_TRACE(c.what);
    c.start();
    Frames(c.frames);
    c.check();
  }
}

TEST_F(MapUpdateTest, ScrollingAtTheEdges) {
  GameMap.ScrollRight(1 << 30);
  // The huge scroll stops at the right edge: (3200 − 640) × 4 = 10240.
  EXPECT_EQ(GameMap.displayX, (100 * 32 - 640) * 4);
  GameMap.ScrollLeft(1 << 30);
  EXPECT_EQ(GameMap.displayX, 0);

  // The map's width in quarter pixels: 100 × 32 × 4 = 12800.
  const int width = 100 * 32 * 4;
  GameMap.loopHorizontal = true;
  GameMap.displayX = width - 8;
  GameMap.ScrollRight(16);
  EXPECT_EQ(GameMap.displayX, width + 8);  // past the map's width
  GameMap.ScrollLeft(16);
  EXPECT_EQ(GameMap.displayX, width - 8);
  GameMap.displayX = 4;
  // On a looping map, scrolling left by 8 from 4 wraps to 12800 − 4 = 12796 rather than stopping
  // at 0.
  GameMap.ScrollLeft(8);
  EXPECT_EQ(GameMap.displayX, width - 4);

  // 5 rows of 32 pixels give 160 pixels, less than the 480-pixel view, so no vertical scroll is
  // possible.
  MakeMap(10, 5);  // narrower than the view keeps 0
  GameMap.ScrollDown(400);
  EXPECT_EQ(GameMap.displayY, 0);
}

TEST_F(MapUpdateTest, AnimationClockWraps) {
  GameMap.animationClock = 2399999;
  // One update moves the clock from 2399999 to 0.
  LiveEventRunner().UpdateMap();
  EXPECT_EQ(GameMap.animationClock, 0);
}

}  // namespace
