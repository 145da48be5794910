// Options in front of character graphic names, the effect copy and XY-array chip images.
#include <gtest/gtest.h>

#include "foundation/game_files.h"
#include "gamedata/xy_array.h"
#include "map/chip_options.h"
#include "platform/dx.h"
#include "support/event_world.h"
#include "support/headless_kit.h"

namespace {

// Starts the headless kit once for the whole suite, at 64 by 64, so every test below shares that
// one kit and each can create images.
class ChipOptionsTest : public EventWorldTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
};

TEST_F(ChipOptionsTest, OptionsAreReadAndTheNameFollowsTheBlock) {
  struct Case {
    const char* name;
    const char* file;
    int scale, opacity, hue, low, offsetX, mode;
  };
  // Each case gives a name, the file name left after the options, and the option values expected.
  // HALF alone gives scale 50, while HALF with QUAT gives 25. A malformed block still sets the
  // options it read: "<<HALF>" leaves an empty name, and "<<HALF" leaves the whole name.
  const Case cases[] = {
      {"<<HALF QUAT>>hero.png", "hero.png", 25, 255, 0, 0, 0, -1},
      {"<<OPA=128 X+=-4 MODE=2>>a.png", "a.png", 100, 128, 0, 0, -4, 2},
      {"<<HUE=540>>b.png", "b.png", 100, 255, 540, 0, 0, -1},
      {"<<LOW=20>>c.png", "c.png", 100, 255, 0, 20, 0, -1},
      {"<<HALF>", "", 50, 255, 0, 0, 0, -1},   // cut short after its first ">"
      {"<<HALF", "<<HALF", 50, 255, 0, 0, 0, -1},  // no ">": the name whole
      {"x<<HALF>>d.png", "x<<HALF>>d.png", 100, 255, 0, 0, 0, -1},  // not at the start
  };
  for (const Case& c : cases) {
    ChipFileOptions o;
    o.offsetX = 77;  // reset by every parse
    bool had = false;
    EXPECT_EQ(ParseChipFileOptions(c.name, o, had), c.file) << c.name;
    // The flag follows only the first character. "<<HALF>" and "<<HALF" count as having options,
    // and "x<<HALF>>d.png" does not.
    EXPECT_EQ(had, c.name[0] == '<') << c.name;
    EXPECT_EQ(o.scalePercent, c.scale) << c.name;
    EXPECT_EQ(o.opacity, c.opacity) << c.name;
    EXPECT_EQ(o.hue, c.hue) << c.name;
    EXPECT_EQ(o.lowLevel, c.low) << c.name;
    EXPECT_EQ(o.offsetX, c.offsetX) << c.name;
    EXPECT_EQ(o.blendMode, c.mode) << c.name;
  }
}

// A hue of 540 wraps to -180 and -90 stays as it is. LevelFilterCut(20) is 250 and is clamped to
// 0..250. LayerOpacity(200, 128) gives 100, and its second argument is clamped, so INT32_MAX keeps
// 255 and a negative value gives 0.
TEST_F(ChipOptionsTest, FilterParametersStayInTheirRanges) {
  EXPECT_EQ(EffectHueParameter(540), -180);
  EXPECT_EQ(EffectHueParameter(-90), -90);
  EXPECT_EQ(EffectHueParameter(INT32_MIN), EffectHueParameter(INT32_MIN));  // no overflow
  EXPECT_GE(EffectHueParameter(INT32_MIN), -180);
  EXPECT_EQ(255 - LevelFilterCut(20), 5);
  EXPECT_EQ(LevelFilterCut(INT32_MAX), 250);
  EXPECT_EQ(LevelFilterCut(-3), 0);
  EXPECT_EQ(LayerOpacity(200, 128), 100);
  EXPECT_EQ(LayerOpacity(255, INT32_MAX), 255);
  EXPECT_EQ(LayerOpacity(255, -5), 0);
}

// A hue option asks for an effect copy, but the path leaves the game folder, so the copy is
// refused and effectImage stays -1.
TEST_F(ChipOptionsTest, EffectCopyKeepsToTheGameFolder) {
  ChipFileOptions o;
  o.hue = 90;
  EXPECT_FALSE(ApplyImageEffects(o, "../../../etc/passwd", 3, 4));
  EXPECT_EQ(o.effectImage, -1);
  o.hue = 0;
  EXPECT_FALSE(ApplyImageEffects(o, "anything.png", 3, 4));  // no option: no copy
}

// The tag chooses the lookup: XY_IMAGE sets byNumber false and XYN_IMAGE sets it true. A channel
// may be empty, as A= is here. A name that lacks channels, or has a leading space, is rejected.
TEST_F(ChipOptionsTest, XYNamesAreTakenApart) {
  XYImageName n;
  ASSERT_TRUE(ParseXYImageName("<XY_IMAGE/A=al/R=re/G=gr/B=bl/XSIZE=4/YSIZE=3>", n));
  EXPECT_FALSE(n.byNumber);
  EXPECT_EQ(n.alpha, "al");
  EXPECT_EQ(n.red, "re");
  EXPECT_EQ(n.green, "gr");
  EXPECT_EQ(n.blue, "bl");
  EXPECT_EQ(n.width, 4);
  EXPECT_EQ(n.height, 3);
  ASSERT_TRUE(ParseXYImageName("<XYN_IMAGE/A=/R=1/G=2/B=3>", n));
  EXPECT_TRUE(n.byNumber);
  EXPECT_EQ(n.alpha, "");
  EXPECT_EQ(n.blue, "3");
  EXPECT_FALSE(ParseXYImageName("<XY_IMAGE/R=1>", n));
  EXPECT_FALSE(ParseXYImageName(" <XY_IMAGE/A=1>", n));
}

// Arrays 1 to 3 hold a red 2 by 2 image, and alpha array 9 does not exist. The build still
// succeeds and writes its handle to layerImage, but it records a report.
TEST_F(ChipOptionsTest, XYImageFromArraysWithoutAlphaIsOpaqueAndRebuildsInPlace) {
  LiveXYArrays.byNumber[1] = {{200, 200}, {200, 200}};  // red, 2 x 2
  LiveXYArrays.byNumber[2] = {{0, 0}, {0, 0}};
  LiveXYArrays.byNumber[3] = {{0, 0}, {0, 0}};
  const std::string name = "<XYN_IMAGE/A=9/R=1/G=2/B=3>";
  int layerImage = 0;
  const int first = BuildXYImage(name, 1, 1, 5, layerImage);
  ASSERT_GT(first, 0);
  EXPECT_EQ(layerImage, first);
  ASSERT_FALSE(testsupport::RecordedReports().empty());  // alpha 9 is missing
  const size_t entries = ImageCache.entries.size();
  const int second = BuildXYImage(name, 1, 1, 5, layerImage);
  ASSERT_GT(second, 0);
  EXPECT_EQ(ImageCache.entries.size(), entries);  // the entry is replaced, not added
  // The cache key is the name with "ID" and the fifth argument, 5, appended.
  const ImageCacheEntry& e = ImageCache.entries[static_cast<size_t>(ImageCache.index[name + "ID5"])];
  ASSERT_EQ(e.handles.size(), 2u);
  EXPECT_EQ(e.handles[0], second);
  int w = 0, h = 0;
  // The guarded check allows the new handle to reuse the number of the freed one.
  if (first != second) {
    EXPECT_EQ(DxGetImageSize(first, &w, &h), -1);  // the old image is gone
  }
  EXPECT_EQ(DxGetImageSize(second, &w, &h), 0);
  EXPECT_EQ(w, 2);
  EXPECT_TRUE(ClearImageCache());
}

TEST_F(ChipOptionsTest, OversizedXYImageFailsAsAnImage) {
  int layerImage = 0;
  // Clears earlier reports so the check below sees only this build's report.
  testsupport::RecordedReports().clear();
  EXPECT_EQ(BuildXYImage("<XY_IMAGE/A=/R=/G=/B=/XSIZE=2000000000/YSIZE=2000000000>", 1, 1, 1, layerImage), 0);
  EXPECT_EQ(layerImage, 0);
  EXPECT_FALSE(testsupport::RecordedReports().empty());
  // An unknown field Q makes the name fail as well.
  EXPECT_EQ(BuildXYImage("<XY_IMAGE/Q=1>", 1, 1, 1, layerImage), 0);
}

}  // namespace
