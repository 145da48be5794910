// The hit test and the search for the picture under a point, on set extents.
#include "picture/picture_watch.h"
#include "foundation/debug_text.h"
#include "foundation/game_files.h"
#include "gamedata/game_data_version.h"
#include "picture_fixture.h"

namespace {

// Sets the drawn extent that the hit test reads, so these tests need no drawing.
void SetExtent(Game_Picture& p, double l, double t, double r, double b) {
  p.drawnLeft = l, p.drawnTop = t, p.drawnRight = r, p.drawnBottom = b;
}

TEST_F(PictureTest, HitTestCases) {
  struct Case {
    const char* what;
    int angle;
    bool fourCorner, erased;
    std::array<std::array<double, 2>, 4> corners;  // around: TL, TR, BR, BL
    int x, y;
    bool hit;
  };
  const std::array<std::array<double, 2>, 4> none{};
  // A concave quadrilateral: the bottom-right corner pulled in past the centre.
  const std::array<std::array<double, 2>, 4> dart{{{0, 0}, {40, 0}, {10, 10}, {0, 40}}};
  GameDataVersion = 230;  // turned and four-corner pictures are tested as drawn from 230 on
  // The box spans 10..50 by 10..30 and both edges count. So (10, 10) and (50, 30) hit, while (9,
  // 10) and (20, 31) miss.
  const Case cases[] = {
      {"inside", 0, false, false, none, 20, 10, true},
      {"left edge", 0, false, false, none, 10, 10, true},
      {"bottom-right corner", 0, false, false, none, 50, 30, true},
      {"one pixel left", 0, false, false, none, 9, 10, false},
      {"one pixel below", 0, false, false, none, 20, 31, false},
      {"turned 90: inside the turned rectangle", 900, false, false, none, 30, 35, true},
      {"turned 90: outside it, inside the unturned one", 900, false, false, none, 12, 12, false},
      {"erased", 0, false, true, none, 20, 10, false},
      {"quad: inside the dart", 0, true, false, dart, 5, 5, true},
      {"quad: inside the arm", 0, true, false, dart, 3, 30, true},
      {"quad: the notch", 0, true, false, dart, 25, 25, false},
  };
  for (const Case& c : cases) {
    Game_Picture p;
    SetExtent(p, 10, 10, 50, 30);  // 40 x 20, centre (30, 20)
    // Turned 900 about the centre (30, 20), the 40 x 20 box becomes 20 x 40, spanning x 20..40 and
    // y 0..40. So (30, 35) is inside, and (12, 12) is inside only the unturned box.
    p.angle = c.angle;
    p.fourCorner = c.fourCorner;
    p.erased = c.erased;
    // Corners are copied even when fourCorner is false; in those cases the extent alone decides
    // the result.
    for (int i = 0; i < 4; ++i) p.drawnCorners[i] = {c.corners[i][0], c.corners[i][1]};
    EXPECT_EQ(p.HitTest(c.x, c.y), c.hit) << c.what;
  }
}

TEST_F(PictureTest, NeverSetUpPictureIsTestedWithoutDividingByZero) {
  Game_Picture p;
  // A framesTotal of 0 with frames still left is the case that could divide by zero.
  p.framesLeft = 5;
  p.framesTotal = 0;
  p.angleShiftFramesLeft = 3;
  EXPECT_FALSE(p.HitTest(0, 0));
  EXPECT_TRUE(p.HitTest(-100, -100));  // the unset extent is a point at (-100, -100)
}

TEST_F(PictureTest, FindIdAtModes) {
  EXPECT_EQ(GamePictures.FindIdAt(0, 0, 0), kNoPictureId);
  ShowIds(1, 3);
  // The hit test measures each picture: 10 x 10 at the corner, whatever the image gave.
  for (Game_Picture& p : GamePictures.pictures) {
    // Every shown picture covers 0..10 on both axes, so (5, 5) hits all three.
    p.width = p.widthFrom = p.height = p.heightFrom = 10;
    SetExtent(p, 0, 0, 10, 10);
  }
  GamePictures.Find(1)->drawPriority = 5;
  struct Case {
    int mode;
    int32_t want;
  };
  // With equal priorities mode 1 falls back to ID 3, as checked below. x = 11 lies past the right
  // edge at 10, so nothing is found there.
  const Case cases[] = {{0, 3}, {1, 1}, {2, kNoPictureId}};
  for (const Case& c : cases) EXPECT_EQ(GamePictures.FindIdAt(5, 5, c.mode), c.want) << c.mode;
  GamePictures.Find(1)->drawPriority = 0;
  EXPECT_EQ(GamePictures.FindIdAt(5, 5, 1), 3);
  EXPECT_EQ(GamePictures.FindIdAt(11, 5, 0), kNoPictureId);
}

TEST_F(PictureTest, WatchLineOfADelayedShow) {
  ShowIds(5, 5);
  Game_Picture& p = *GamePictures.Find(5);
  TestPlayFlag = 1;
  DebugWindowOpen = 0;
  // LogWatch gives an empty line unless the debug window is open and the ID is in PictureWatchIds.
  EXPECT_EQ(p.LogWatch(0), "");
  DebugWindowOpen = 1;
  EXPECT_EQ(p.LogWatch(0), "") << "not watched";
  PictureWatchIds.insert(5);
  const std::string line = p.LogWatch(0);
  EXPECT_EQ(line.rfind("# PictureWatch=> 5 <New/D>\r\n     -->[", 0), 0u) << line;
  // A show delayed by 1 stores the watch line as the second string argument of its delayed entry.
  // Two updates later the line reaches DebugText.
  p.Setup("x.png", PictureShowArgs{}, 1, false, 0);
  ASSERT_EQ(p.delayedStringArgs.back().size(), 2u);
  EXPECT_EQ(p.delayedStringArgs.back()[1], line);
  DebugText.clear();
  p.Update();
  p.Update();
  EXPECT_NE(DebugText.find(L"PictureWatch=> 5"), std::wstring::npos);
  TestPlayFlag = 0;
  DebugWindowOpen = 0;
}

}  // namespace
