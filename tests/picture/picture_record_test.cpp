// The picture record: defaults, shown values, moves, erases and the delayed queue.
#include "gamedata/frame_state.h"
#include "picture_fixture.h"

namespace {

TEST_F(PictureTest, FreshRecordHasItsDefaults) {
  const Game_Picture p;
  EXPECT_EQ(p.zoomX, 100.0);
  EXPECT_EQ(p.zoomY, 100.0);
  EXPECT_EQ(p.pattern, 1);
  EXPECT_EQ(p.divisionsX, 1);
  EXPECT_EQ(p.divisionsY, 1);
  EXPECT_EQ(p.opacity, 0);
  EXPECT_EQ(p.id, -1);
  EXPECT_TRUE(p.notReady);
  // Three bytes of 100, the colour word that the colour test maps to shifts of 0 on each channel.
  EXPECT_EQ(p.shiftColour, 100 * 65536 + 100 * 256 + 100);
  EXPECT_EQ(p.filteredImage, -1);
  EXPECT_EQ(p.sourceKind, 0);
  // Start values that no command has set read as 0, never as garbage.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.cornerXFrom[i], 0);
    EXPECT_EQ(p.drawnCorners[i].x, 0);
  }
}

TEST_F(PictureTest, ShownValueInterpolatesFromStartToTarget) {
  struct Case {
    int left, total, from, target, shown;
  };
  // The shown value is the target when 0 or fewer frames are left and the start when all are left.
  // Halfway, 15 of 30 left, gives 50. For {1, 3, -100, 0}, two thirds of the way is -33.3, kept as
  // -33.
  const Case cases[] = {
      {15, 30, 0, 100, 50}, {-1, 30, 0, 100, 100}, {0, 30, 0, 100, 100},
      {30, 30, 0, 100, 0},  {10, 0, 7, 3, 43},      {1, 3, -100, 0, -33},
  };
  for (const Case& c : cases) {
    Game_Picture p;
    p.framesLeft = c.left;
    p.framesTotal = c.total;
    EXPECT_EQ(p.ShownInt(c.target, c.from), c.shown) << c.left << "/" << c.total;
  }
}

TEST_F(PictureTest, MoveKeepsWhatItIsToldToKeep) {
  Game_Picture p;
  p.zoomX = 120;
  p.zoomY = 80;
  p.opacity = 200;
  p.blendType = 3;
  PictureMoveArgs a;
  a.x = 10;
  a.y = 20;
  // Fields the args leave unset keep their old values.
  a.zoomX = 150;  // zoom Y keeps: neither zoom changes
  // Zero frames, so x and y take their targets at once.
  p.Move(a, 0, false);
  EXPECT_EQ(p.zoomX, 120);
  EXPECT_EQ(p.zoomY, 80);
  EXPECT_EQ(p.opacity, 200);
  EXPECT_EQ(p.blendType, 3);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
}

TEST_F(PictureTest, ColourWordsGiveShifts) {
  struct Case {
    int32_t word;
    int r, g, b;
  };
  // The word packs R, G and B in bytes 16, 8 and 0, with 100 as neutral. The cases fit (byte −
  // 100) × 2.54 with the fraction dropped: 200 gives 254, 150 gives 127, 101 gives 2.
  const Case cases[] = {
      {100 * 65536 + 100 * 256 + 100, 0, 0, 0},
      {200 * 65536 + 0 * 256 + 100, 254, -254, 0},
      {150 * 65536 + 50 * 256 + 101, 127, -127, 2},
  };
  for (const Case& c : cases) {
    Game_Picture p;
    PictureMoveArgs a;
    a.colourWord = c.word;
    p.Move(a, 0, false);
    EXPECT_EQ(p.colourR, c.r) << c.word;
    EXPECT_EQ(p.colourG, c.g) << c.word;
    EXPECT_EQ(p.colourB, c.b) << c.word;
  }
  Game_Picture kept;
  kept.colourR = 9;
  PictureMoveArgs a;
  // With the keep flag set, the colour bits beside it are ignored and R stays 9.
  a.colourWord = kColourWordKeep | (200 << 16);
  kept.Move(a, 0, false);
  EXPECT_EQ(kept.colourR, 9);
}

TEST_F(PictureTest, MoveDuringAMoveStartsWhereThePictureStands) {
  Game_Picture p;
  PictureMoveArgs a;
  a.x = 100;
  a.frames = 60;
  p.Move(a, 0, false);
  for (int i = 0; i < 30; ++i) p.Update();
  // After 30 of 60 updates the shown x is 50.
  EXPECT_EQ(p.ShownInt(100, static_cast<int32_t>(p.xFrom)), 50);
  a.x = 0;
  p.Move(a, 0, false);
  // The move counts this frame's step first: 29 of 60 frames were left.
  EXPECT_EQ(p.xFrom, 52);
  EXPECT_EQ(p.framesLeft, 60);
}

TEST_F(PictureTest, ThirtyFrameMoveAtFrameStepTwoEndsAfterFifteenUpdates) {
  // Each update counts two frames: 14 updates cover 28 of 30 frames, and the 15th finishes the
  // move.
  FrameStep = 2;
  Game_Picture p;
  PictureMoveArgs a;
  a.x = 100;
  a.frames = 30;
  p.Move(a, 0, false);
  for (int i = 0; i < 14; ++i) p.Update();
  EXPECT_GT(p.framesLeft, 0);
  p.Update();
  EXPECT_LE(p.framesLeft, 0);
}

TEST_F(PictureTest, EraseOverTimeRunsOnceAndEnds) {
  ShowIds(1, 1);
  Game_Picture& p = GamePictures.pictures[0];
  // A 20-frame fade sets erasing but not yet erased.
  p.Erase(20, 0, kColourWordKeep);
  EXPECT_TRUE(p.erasing);
  p.Erase(0, 0, kColourWordKeep);  // a second erase during the fade changes nothing
  EXPECT_FALSE(p.erased);
  EXPECT_EQ(p.framesLeft, 20);
  // The picture is still listed after 19 list updates and removed on the 20th.
  for (int i = 0; i < 19; ++i) GamePictures.Update();
  ASSERT_EQ(Ids(), std::vector<int32_t>{1});
  GamePictures.Update();
  EXPECT_TRUE(Ids().empty());
}

TEST_F(PictureTest, DelayedOperationsRunAfterTheirDelay) {
  Game_Picture p;
  PictureMoveArgs a;
  a.x = 40;
  // Delay 1 queues the move, with one string argument kept beside it. Neither queue changes x
  // until the op runs.
  p.Move(a, 1, false);  // queued during the interpreter's turn of frame F
  EXPECT_EQ(p.x, 0);
  ASSERT_EQ(p.delayedOps.size(), 1u);
  EXPECT_EQ(p.delayedStringArgs.size(), 1u);
  p.Update();  // frame F
  EXPECT_EQ(p.x, 0);
  p.Update();  // frame F + 1
  EXPECT_EQ(p.x, 40);
  EXPECT_TRUE(p.delayedOps.empty());
  EXPECT_TRUE(p.delayedStringArgs.empty());
}

TEST_F(PictureTest, ErasedPictureStaysWhileAShowIsQueued) {
  ShowIds(3, 3);
  Game_Picture& p = GamePictures.pictures[0];
  PictureShowRequest r;
  r.source = "b.png";
  r.delay = 2;
  // A show queued for two frames, then an immediate erase.
  p.Setup(r.source, r.show, r.delay, false, 0);
  p.Erase(0, 0, kColourWordKeep);
  EXPECT_TRUE(p.erased);
  // While the show is queued, the erased picture stays listed.
  GamePictures.Update();
  GamePictures.Update();
  ASSERT_EQ(Ids(), std::vector<int32_t>{3});
  GamePictures.Update();  // the show runs and brings it back
  ASSERT_EQ(Ids(), std::vector<int32_t>{3});
  EXPECT_FALSE(GamePictures.pictures[0].erased);
  EXPECT_EQ(GamePictures.pictures[0].sourceName, "b.png");
}

// Interval 2 means two updates for each pattern step. Mode 1 wraps from 4 to 1, mode 2 turns back
// at both ends, and mode 0 stops at the last pattern.
TEST_F(PictureTest, PatternAnimationLoopsAndGoesBackAndForth) {
  struct Case {
    int mode;
    std::vector<int> shown;
  };
  const Case cases[] = {{1, {2, 3, 4, 1, 2, 3}}, {2, {2, 3, 4, 3, 2, 1, 2}}, {0, {2, 3, 4, 4, 4}}};
  for (const Case& c : cases) {
    Game_Picture p;
    p.patternFirst = p.patternCurrent = 1;
    p.patternLast = 4;
    p.patternInterval = p.patternCountdown = 2;
    p.patternMode = c.mode;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      p.Update();
      p.Update();
      EXPECT_EQ(p.patternCurrent, c.shown[i]) << "mode " << c.mode << " step " << i;
    }
  }
}

TEST_F(PictureTest, MovieVolumeStaysInTheKitRange) {
  struct Case {
    int volume, master, kit;
  };
  // Above 100 % the heard volume is held, not the game's percent: 150 % under 50 % plays at 75 %.
  const Case cases[] = {{100, 100, 10000}, {0, 100, 0},      {50, 100, 8750},   {250, 100, 10000},
                        {-5, 100, 0},      {150, 50, 9844},  {100, 150, 10000}, {50, -100, 0}};
  for (const Case& c : cases) EXPECT_EQ(MovieKitVolume(c.volume, c.master), c.kit) << c.volume;
}

}  // namespace
