// A show on a picture that is already there: the running change is cut short where the
// picture stands, first shows fade in, anchors do not jump, four-corner and text shows.
#include "gamedata/game_data_version.h"
#include "picture_source_fixture.h"

using picsrc::ShowArgs;

namespace {

// Every test starts from an image "a.png" 100 wide and 50 high and a 20 by 20 "b.png". Frames
// advances the picture list one update per frame.
class PictureContinuityTest : public PictureSourceTest {
 protected:
  void SetUp() override {
    PictureSourceTest::SetUp();
    WriteImage("Data/a.png", 100, 50);
    WriteImage("Data/b.png", 20, 20);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) GamePictures.Update();
  }
};

// After the show's own frame step the move is halfway, with x at 50. An absolute show heads for
// 200 from there. A relative show adds its 20 to where the picture stands, giving 70.
TEST_F(PictureContinuityTest, ShownAgainMidMoveStartsWhereItStands) {
  for (bool relative : {false, true}) {
    SCOPED_TRACE(relative);
    GamePictures.Clear(true);
    Show(1, "a.png", ShowArgs(1, 1, 0, 0));
    GamePictures.Find(1)->Move({100, 0, kPictureKeep, kPictureKeep, 15, 30}, 0, false);
    Frames(14);  // the show's own frame step leaves 15 frames
    Game_Picture& p = Show(1, "a.png", ShowArgs(1, 1, relative ? 20 : 200, 0, 10), 0, relative);
    EXPECT_EQ(p.xFrom, 50);
    EXPECT_EQ(p.x, relative ? 70 : 200);
    EXPECT_EQ(p.framesLeft, 10);
  }
}

// Both layout bytes fade a first show in from opacity 0. Once the 30-frame change has finished,
// showing again starts the opacity from the current 255.
TEST_F(PictureContinuityTest, FirstShowFadesIn) {
  for (int8_t layout : {0, 1}) {
    SCOPED_TRACE(int(layout));
    SetLayoutByte(layout);
    GamePictures.Clear(true);
    Game_Picture& p = Show(1, "a.png", ShowArgs(1, 1, 10, 20, 30));
    EXPECT_EQ(p.opacityFrom, 0);
    EXPECT_EQ(p.opacity, 255);
    EXPECT_EQ(p.xFrom, 10);
    // Shown again with no change running: the opacity starts from where it is.
    Frames(40);
    Game_Picture& q = Show(1, "a.png", ShowArgs(1, 1, 10, 20, 30, 0, 100));
    EXPECT_EQ(q.opacityFrom, 255);
    EXPECT_EQ(q.opacity, 100);
    // With 0 frames it shows at once.
    GamePictures.Clear(true);
    EXPECT_EQ(Show(1, "a.png", ShowArgs(1, 1, 0, 0, 0)).ShownInt(255, 0), 255);
  }
}

// With 15 frames run of a 30-frame fade, byte 0 keeps the running change's start of 0. Byte 1
// starts from the current value: 255*14/30 is 119 in integer arithmetic, and 255-119 = 136.
TEST_F(PictureContinuityTest, LayoutByteZeroKeepsTheOldOpacityStartDuringAChange) {
  SetLayoutByte(0);
  Show(1, "a.png", ShowArgs(1, 1, 0, 0, 30));  // fades in from 0
  Frames(15);
  Game_Picture& p = Show(1, "a.png", ShowArgs(1, 1, 0, 0, 30, 0, 100));
  EXPECT_EQ(p.opacityFrom, 0);
  SetLayoutByte(1);
  GamePictures.Clear(true);
  Show(1, "a.png", ShowArgs(1, 1, 0, 0, 30));
  Frames(15);
  // 14 frames left after the show's own frame step: 255 - 255 * 14 / 30.
  EXPECT_EQ(Show(1, "a.png", ShowArgs(1, 1, 0, 0, 30, 0, 100)).opacityFrom, 136);
}

// The picture is shown again on the same slot with anchor 1. Its start moves by half its zoomed
// size, since 100x50 at 200% is 200x100: x goes from 300 to 400 and y from 0 to 50, so it does not
// jump on screen.
TEST_F(PictureContinuityTest, AnotherAnchorDoesNotJump) {
  Game_Picture& p = Show(1, "a.png", {.divisionsX = 1, .divisionsY = 1, .x = 300, .pattern = 1, .opacity = 255,
                                      .zoomX = 200, .zoomY = 200, .colour = picsrc::kNeutral});
  Game_Picture& q = Show(1, "a.png", {.divisionsX = 1, .divisionsY = 1, .x = 300, .pattern = 1, .opacity = 255,
                                      .frames = 30, .zoomX = 200, .zoomY = 200, .anchor = 1,
                                      .colour = picsrc::kNeutral});
  EXPECT_EQ(&p, &q);
  EXPECT_EQ(q.xFrom, 400);
  EXPECT_EQ(q.yFrom, 50);
  EXPECT_EQ(q.anchor, 1);
}

TEST_F(PictureContinuityTest, ColourWordsAndKeptValues) {
  // The colour word packs red, green and blue as 200, 100 and 0 in bits 16, 8 and 0.
  Game_Picture& p = Show(1, "a.png", {.divisionsX = 1, .divisionsY = 1, .pattern = 1, .opacity = 255,
                                      .zoomX = 150, .zoomY = 50, .angle = 900,
                                      .colour = 200 * 65536 + 100 * 256 + 0});
  EXPECT_EQ(p.colourR, 254);
  EXPECT_EQ(p.colourG, 0);
  EXPECT_EQ(p.colourB, -254);
  // Every field marked kPictureKeep, and the colour marked kColourWordKeep, keeps its old value.
  // Only zoomY changes, to 70.
  Show(1, "a.png", {.divisionsX = 1, .divisionsY = 1, .pattern = kPictureKeep, .opacity = kPictureKeep,
                    .option = 15, .zoomX = kPictureKeep, .zoomY = 70, .angle = kPictureKeep,
                    .colour = kColourWordKeep});
  EXPECT_EQ(p.zoomX, 150);
  EXPECT_EQ(p.zoomY, 70);
  EXPECT_EQ(p.angle, 900);
  EXPECT_EQ(p.colourR, 254);
}

// Pattern 5 is beyond the 2 by 2 cells. The new show is refused with one report, the earlier
// 20-frame change keeps running with 19 frames left, and the picture stays.
TEST_F(PictureContinuityTest, PatternBeyondTheCellsReports) {
  Show(1, "a.png", ShowArgs(2, 2, 0, 0, 20));
  Game_Picture& p = Show(1, "a.png", {.divisionsX = 2, .divisionsY = 2, .pattern = 5, .opacity = 255,
                                      .frames = 10, .zoomX = 100, .zoomY = 100, .colour = picsrc::kNeutral});
  EXPECT_EQ(p.framesLeft, 19);
  EXPECT_EQ(p.framesTotal, 20);
  EXPECT_FALSE(p.erased);
  EXPECT_EQ(picsrc::Reports.size(), 1u);
}

TEST_F(PictureContinuityTest, MovieRestartAndFourCornerShows) {
  // Four corners from the centre of the old ones.
  PictureShowRequest corners;
  corners.source = "b.png";
  corners.show = {.divisionsX = 1, .divisionsY = 1, .moreCorners = {100, 0, 0, 100, 100, 100}, .pattern = 1,
                  .opacity = 255, .zoomX = kPictureKeep, .zoomY = kPictureKeep, .angle = kPictureKeep,
                  .colour = picsrc::kNeutral};
  // Together with the first corner, the three corner pairs span a 100 by 100 square.
  GamePictures.ShowCorners(1, 1, corners);
  Game_Picture& p = *GamePictures.Find(1);
  EXPECT_TRUE(p.fourCorner);
  // A plain show with the same name keeps four-corner mode. It moves the square so that its centre
  // lands on 300,200, which puts the corners at 250..350 and 150..250.
  Game_Picture& q = Show(1, "b.png", ShowArgs(1, 1, 300, 200));
  EXPECT_TRUE(q.fourCorner);
  const std::array<double, 4> xs{250, 350, 250, 350}, ys{150, 150, 250, 250};
  EXPECT_EQ(q.cornerX, xs);
  EXPECT_EQ(q.cornerY, ys);
  // Another name leaves four-corner mode at the centre.
  Game_Picture& r = Show(1, "a.png", ShowArgs(1, 1, 0, 0));
  EXPECT_FALSE(r.fourCorner);
  EXPECT_EQ(r.xFrom, 300);
  EXPECT_EQ(r.yFrom, 200);
  EXPECT_EQ(r.x, 0);
}

TEST_F(PictureContinuityTest, FourCornerZoomAndAngleFollowTheDataVersion) {
  for (int version : {311, 312}) {
    SCOPED_TRACE(version);
    // From data version 312 on, a four-corner show resets zoom to 100 and angle to 0, while 311
    // keeps the values given.
    GameDataVersion = version;
    GamePictures.Clear(true);
    PictureShowRequest corners;
    corners.source = "b.png";
    corners.show = {.divisionsX = 1, .divisionsY = 1, .moreCorners = {10, 0, 0, 10, 10, 10}, .pattern = 1,
                    .opacity = 255, .zoomX = 200, .zoomY = 200, .angle = 900, .colour = picsrc::kNeutral};
    GamePictures.ShowCorners(1, 1, corners);
    const Game_Picture& p = *GamePictures.Find(1);
    EXPECT_EQ(p.zoomX, version >= 312 ? 100 : 200);
    EXPECT_EQ(p.angle, version >= 312 ? 0 : 900);
  }
  // Sets the version back to 0 so later tests do not run under 312.
  GameDataVersion = 0;
}

TEST_F(PictureContinuityTest, TextShows) {
  SetLayoutByte(0);
  PictureShowRequest text;
  text.source = "hello";
  text.show = {.x = 100, .pattern = 1, .opacity = 255, .frames = 20, .zoomX = 100, .zoomY = 100,
               .colour = picsrc::kNeutral};
  Show(1, "a.png", ShowArgs(1, 1));
  // A text show replaces the image. It drops the handle and the source name and queues "a.png" for
  // release, and under layout byte 0 it fades in from opacity 0.
  GamePictures.ShowText(1, 1, text);
  Game_Picture& p = *GamePictures.Find(1);
  EXPECT_TRUE(p.isText);
  EXPECT_EQ(p.imageHandle, 0);
  EXPECT_TRUE(p.sourceName.empty());
  EXPECT_EQ(p.opacityFrom, 0);
  EXPECT_EQ(PictureImageReleaseList.count("a.png"), 1u);
  // Relative: added to the position start.
  text.relative = true;
  text.show.x = 10;
  text.show.frames = 0;
  Frames(30);
  // The show is relative with 0 frames, so its 10 is added to the current x of 100, giving 110.
  GamePictures.ShowText(1, 1, text);
  EXPECT_EQ(GamePictures.Find(1)->x, 110);
  // A queued text show is never refused.
  text.delay = 3;
  // With a delay of 3 the show is queued on the picture rather than applied or checked now.
  GamePictures.ShowText(1, 1, text);
  EXPECT_EQ(GamePictures.Find(1)->delayedOps.size(), 1u);
}

}  // namespace
