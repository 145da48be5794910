// Picture effects: queueing, durations, colours, shakes, pivots, pattern animations, the
// reset and what they add when drawn.
#include "picture/picture_effects.h"
#include "picture/picture_placement.h"
#include "gamedata/frame_state.h"
#include "picture_fixture.h"

namespace {

// Each test gets its own default picture p from the fixture. Tests that need a second picture
// build it locally.
class PictureEffectsTest : public PictureTest {
 protected:
  Game_Picture p;
};

// A last argument of 1 queues the effect in delayedOps instead of starting it. The queued row
// keeps the 31 frames as given even with FrameStep 2, and flashFramesLeft stays 0.
TEST_F(PictureEffectsTest, DelayedEffectQueuesItsFramesUnconverted) {
  FrameStep = 2;
  p.ApplyEffect(0, 100, 0, 0, 31, 1);
  ASSERT_EQ(p.delayedOps.size(), 1u);
  EXPECT_EQ(p.delayedOps[0], (std::vector<int32_t>{1, 1000, 100, 0, 0, 31}));
  EXPECT_EQ(p.flashFramesLeft, 0);
}

TEST_F(PictureEffectsTest, FramesAreDividedByTheFrameStep) {
  FrameStep = 2;
  struct Case {
    int32_t frames;
    int updates;
  };
  // 31 frames at step 2 run 15 updates (31 / 2 rounded down). A single frame still runs one
  // update, so a short effect is never cut to zero.
  for (const Case& c : {Case{31, 15}, Case{1, 1}}) {
    SCOPED_TRACE(c.frames);
    p.ApplyEffect(0, 100, 0, 0, c.frames, 0);
    int updates = 0;
    // The cap of 100 stops a counter that never reaches zero from hanging the test.
    while (p.flashFramesLeft > 0 && updates < 100) {
      p.Update();
      ++updates;
    }
    EXPECT_EQ(updates, c.updates);
  }
}

// The expected channels fit a halved argument plus 100, held to 0..200. For example, 101 and 100
// both give 150, 900 is held at 200 and -250 at 0.
TEST_F(PictureEffectsTest, ColourArgumentsArePackedHalvedAndHeld) {
  EXPECT_EQ(EffectColourChannel(PackEffectColour(101, 0, 0), 0), 150);
  EXPECT_EQ(EffectColourChannel(PackEffectColour(100, 0, 0), 0), 150);
  EXPECT_EQ(EffectColourChannel(PackEffectColour(0, -250, 0), 1), 0);
  EXPECT_EQ(EffectColourChannel(PackEffectColour(0, 0, 900), 2), 200);
  p.ApplyEffect(1, 0, -250, 0, 0, 0);
  // The held low end reads back as a colour offset of -510 on the green channel.
  EXPECT_EQ(PictureEffectColourOffset(p)[1], -510);
}

TEST_F(PictureEffectsTest, ColourShiftCalledAgainContinuesFromTheShownColour) {
  // After five of ten frames toward the stored 200 the channel shows 150. The second call takes
  // that shown value as its new start.
  p.ApplyEffect(1, 200, 0, 0, 10, 0);
  for (int i = 0; i < 5; ++i) p.Update();
  p.ApplyEffect(1, 0, 0, 0, 10, 0);
  EXPECT_EQ(EffectColourChannel(p.shiftColourFrom, 0), 150);
}

TEST_F(PictureEffectsTest, ShakeOfThreeSwingsGoesPlusMinusPlus) {
  p.ApplyEffect(3, 10, 0, 3, 2, 0);
  std::vector<int> signs;
  // The loop stops once shakeSwings reaches zero, or after 20 updates. Only changes of sign are
  // recorded, so frames at 0 or repeated on one side don't count.
  for (int i = 0; i < 20 && p.shakeSwings > 0; ++i) {
    const int32_t x = PictureEffectPositionOffset(p).x;
    const int sign = x > 0 ? 1 : (x < 0 ? -1 : 0);
    if (sign != 0 && (signs.empty() || signs.back() != sign)) signs.push_back(sign);
    p.Update();
  }
  EXPECT_EQ(signs, (std::vector<int>{1, -1, 1}));
  EXPECT_EQ(p.shakeSwings, 0);
}

TEST_F(PictureEffectsTest, PivotZoomFromRestMovesNoPivot) {
  // From a pivot zoom of 100 the pivot start jumps straight to the new target, so nothing visibly
  // moves.
  p.ApplyEffect(4, 320, 240, 200, 10, 0);
  EXPECT_EQ(p.pivotXFrom, 320);
  EXPECT_EQ(p.pivotYFrom, 240);
  EXPECT_EQ(p.pivotZoomFrom, 100);
  for (int i = 0; i < 5; ++i) p.Update();
  // Half way the pivot travels on from where it is shown.
  p.ApplyEffect(4, 0, 0, 100, 10, 0);
  // Five of ten frames from 100 to 200 shows 150, and that becomes the new start.
  EXPECT_EQ(p.pivotZoomFrom, 150);
  EXPECT_EQ(p.pivotXFrom, 320);
}

TEST_F(PictureEffectsTest, PatternAnimationSequences) {
  struct Case {
    int kind;
    std::vector<int32_t> shown;
  };
  for (const Case& c : {Case{8, {1, 2, 3, 4, 4, 4}}, Case{9, {1, 2, 3, 4, 1, 2}}, Case{10, {1, 2, 3, 4, 3, 2, 1, 2}}}) {
    SCOPED_TRACE(c.kind);
    Game_Picture q;
    // Patterns run 1 to 4 at one frame each. Kind 8 stops on the last, kind 9 wraps to the first
    // and kind 10 turns back at each end.
    q.ApplyEffect(c.kind, 1, 4, 0, 1, 0);
    std::vector<int32_t> shown;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      shown.push_back(q.patternCurrent);
      q.Update();
    }
    EXPECT_EQ(shown, c.shown);
    if (c.kind == 8) {
      // Once stopped, kind 8 leaves the last pattern as the picture's pattern, with no interval
      // still running.
      EXPECT_EQ(q.pattern, 4);
      EXPECT_EQ(q.patternInterval, 0);
    }
  }
}

TEST_F(PictureEffectsTest, ResetKeepsFiltersMovieAndPriority) {
  p.ApplyEffect(0, 100, 0, 0, 10, 0);
  p.ApplyEffect(4, 1, 2, 300, 10, 0);
  p.ApplyEffect(11, 5, 5, 0, 10, 0);
  p.ApplyEffect(12, 50, 50, 0, 10, 0);
  p.ApplyEffect(13, 900, 0, 0, 10, 0);
  p.ApplyEffect(7, 10, 10, 0, 10, 0);
  p.appliedFilters = {{0, 1, 2, 3, 4}};
  p.moviePlaying = 1;
  p.movieSpeed = 150;
  p.drawPriority = 7;
  // Kind 25 clears the flash, pivot and other effect state set above. The filters, movie state and
  // draw priority must come through untouched.
  p.ApplyEffect(25, 0, 0, 0, 0, 0);
  const Game_Picture fresh;
  EXPECT_EQ(p.flashFramesLeft, 0);
  EXPECT_EQ(p.pivotZoom, 100);
  EXPECT_EQ(p.pivotZoomFrom, 100);
  EXPECT_EQ(p.localOffsetX, 0);
  EXPECT_EQ(p.zoomFactorX, 100);
  EXPECT_EQ(p.angleShift, 0);
  EXPECT_EQ(p.zoomPulseHalfPeriod, 0);
  EXPECT_FALSE(p.zoomFactorActive || p.angleOpacityShiftActive || p.localOffsetActive);
  EXPECT_EQ(p.shiftColour, fresh.shiftColour);
  EXPECT_EQ(p.appliedFilters.size(), 1u);
  EXPECT_EQ(p.moviePlaying, 1);
  EXPECT_EQ(p.movieSpeed, 150);
  EXPECT_EQ(p.drawPriority, 7);
}

TEST_F(PictureEffectsTest, OneFramePulseFlashAddsNothing) {
  // A one-frame pulse has no rise, so it adds nothing straight away.
  p.ApplyEffect(17, 100, 100, 100, 1, 0);
  EXPECT_EQ(PictureEffectColourOffset(p), (std::array<int32_t, 3>{0, 0, 0}));
  // Over four frames it peaks half way at half a flash's strength.
  p.ApplyEffect(17, 100, 0, 0, 4, 0);
  p.Update();
  p.Update();
  // Two of four frames in, the pulse is at its peak: half of 255, rounded down to 127.
  EXPECT_EQ(PictureEffectColourOffset(p)[0], 127);
}

TEST_F(PictureEffectsTest, ArgumentsAndFrameCountsAtTheEndsOfTheRangeStayInIt) {
  // Arguments and frame counts at the int32 limits must neither overflow nor leave their ranges.
  constexpr int32_t kMax = 2147483647, kMin = -kMax - 1;
  FrameStep = 1;
  p.width = p.widthFrom = p.height = p.heightFrom = 10;
  p.ApplyEffect(2, kMax, kMin, 0, 0, 0);        // slid at once
  p.ApplyEffect(3, kMax, kMax, 3, kMax, 0);     // a shake whose cycle is longer than a counter holds
  p.ApplyEffect(5, 100, 100, 100, kMax, 0);     // a colour pulse as long
  p.ApplyEffect(7, 50, 50, kMin, kMax, 0);      // a zoom pulse with the most negative pause
  p.ApplyEffect(9, kMin, kMax, 0, 1, 0);        // patterns across the whole range
  for (int i = 0; i < 3; ++i) {
    p.Update();
    PlacePicture(p);
  }
  // After three updates the shake counter has counted down three from kMax, the pulse phase has
  // counted up three, and the pattern has moved up three from kMin.
  EXPECT_EQ(p.shakeCounter, kMax - 3);
  EXPECT_EQ(p.pulsePhase, 3);
  EXPECT_EQ(p.patternCurrent, kMin + 3);
  const PictureOffset o = PictureEffectPositionOffset(p);
  EXPECT_EQ(o.x, kMax);  // the slide and the shake together are held
  EXPECT_LT(o.y, 0);
}

TEST_F(PictureEffectsTest, DrawnContributions) {
  // Flash at full strength, slide half way, zoom factor, angle and opacity shift.
  p.width = p.widthFrom = p.height = p.heightFrom = 10;
  p.opacity = p.opacityFrom = 100;
  p.ApplyEffect(0, 100, 0, 0, 10, 0);
  EXPECT_EQ(PictureEffectColourOffset(p)[0], 255);  // an argument of 100 adds 255
  // A slide of 20 over 2 frames is half way after one update: 10.
  p.ApplyEffect(2, 20, 0, 0, 2, 0);
  p.Update();
  EXPECT_EQ(PictureEffectPositionOffset(p).x, 10);
  p.ApplyEffect(12, 200, 200, 0, 0, 0);
  p.ApplyEffect(14, 50, 0, 0, 0, 0);
  const PicturePlacement at = PlacePicture(p);
  EXPECT_DOUBLE_EQ(at.shownZoomX, 200);
  // The opacity shift of 50 is added to the picture's opacity of 100.
  EXPECT_EQ(at.opacity, 150);
  EXPECT_DOUBLE_EQ(at.rectLeft, 10);  // the slide, half way
}

TEST_F(PictureEffectsTest, MovieVolumeStaysInTheKitsRange) {
  for (int32_t percent : {-50, 0, 100, 150, 100000}) {
    // Whatever the percent, negative or huge, the kit volume stays within 0..10000.
    const int32_t v = MovieKitVolume(percent, 100);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 10000);
  }
  p.ApplyEffect(20, 300, 0, 0, 0, 0);
  // The effect stores the percent as given; only the conversion holds it in range.
  EXPECT_EQ(p.movieVolume, 300);
}

TEST_F(PictureEffectsTest, PriorityAsksForASortedDrawOrder) {
  // Cleared first, so the check below shows that the priority effect itself sets it.
  PictureDrawOrderDirty = false;
  p.ApplyEffect(28, 3, 0, 0, 0, 0);
  EXPECT_EQ(p.drawPriority, 3);
  EXPECT_TRUE(PicturePriorityUsed);
  EXPECT_TRUE(PictureDrawOrderDirty);
}

}  // namespace
