// The cell a character shows, its opacity and the blend of its layers.
#include <gtest/gtest.h>

#include "map/sprite_frames.h"

namespace {

TEST(SpriteFrames, CellsFollowFacingPatternAndMode) {
  struct Case {
    const char* what;
    int direction, pattern, mode;
    bool eightWay, walking;
    int frame;
  };
  const Case cases[] = {
      {"up-right, eight-way, pattern 2", 9, 2, 0, true, false, 24},
      {"down, pattern 0", 2, 0, 0, true, false, 1},
      {"mode 1 standing left on four directions", 4, 0, 1, false, false, 5},
      {"mode 1 walking left on four directions", 4, 0, 1, false, true, 6},
      {"mode 2 walking down, eight-way", 2, 1, 2, true, true, 5},
      {"facing 0 is held to the first cell", 0, 0, 0, false, false, 1},
      {"mode -1 is one cell", 6, 2, -1, true, true, 1},
  };
  for (const Case& c : cases) {
    SpriteFrameInput in;
    in.direction = c.direction;
    in.pattern = c.pattern;
    in.patternMode = c.mode;
    in.eightWay = c.eightWay;
    in.walking = c.walking;
    // Columns come from SpriteColumns with the mode, 3 and the eight-way flag, as the drawing path
    // would pass them; shadows get 6 columns for eight-way sprites, else 3.
    in.columns = SpriteColumns(c.mode, 3, c.eightWay);
    in.shadowColumns = c.eightWay ? 6 : 3;
    EXPECT_EQ(SelectSpriteFrames(in, false).frame, c.frame) << c.what;
  }
  // A default input with the second argument true returns currentFrame as it is, here 7, without
  // looking at facing or pattern.
  SpriteFrameInput tile;
  tile.currentFrame = 7;
  EXPECT_EQ(SelectSpriteFrames(tile, true).frame, 7);
}

// Worked numbers: mode 0 with 3 and eight-way gives 6, mode 2 with 5 and eight-way gives 20, and
// mode -1 gives 1 whatever the other arguments.
TEST(SpriteFrames, ColumnsPerMode) {
  EXPECT_EQ(SpriteColumns(0, 3, true), 6);
  EXPECT_EQ(SpriteColumns(1, 3, false), 4);
  EXPECT_EQ(SpriteColumns(2, 5, true), 20);
  EXPECT_EQ(SpriteColumns(-1, 3, true), 1);
}

// Every case expects a result inside 0..255, including extreme inputs.
TEST(SpriteFrames, OpacityIsHeldToAByte) {
  EXPECT_EQ(SpriteOpacity(255, 1, 0, 0, 0, 0), 254);              // soft mode
  EXPECT_EQ(SpriteOpacity(255, 0, 0, 0, 0, 0), 255);
  EXPECT_EQ(SpriteOpacity(100, 0, 200, 100, 1, 0), 200);          // frames 0 divides by 1
  EXPECT_EQ(SpriteOpacity(100, 0, 200, 0, 0, 0), 255);            // held to 255
  EXPECT_EQ(SpriteOpacity(255, 0, INT32_MAX, INT32_MIN, 3, 1), 0);  // no overflow, clamped
  EXPECT_EQ(SpriteOpacity(200, 0, -100, 0, 0, 10), 100);
}

TEST(SpriteFrames, LayerBlendFollowsTypeModeAndLowerPart) {
  struct Case {
    int blendType, layerMode, opacity, layerOpacity;
    bool lower;
    int mode, value;
  };
  // For example, blend 0 with layer mode -1 at full opacity gives mode 0 and value 255, but with
  // the lower part set gives mode 1 and value 85.
  const Case cases[] = {
      {0, -1, 255, 255, false, 0, 255}, {0, -1, 255, 255, true, 1, 85}, {0, -1, 200, 128, false, 1, 100},
      {0, 2, 255, 255, false, 3, 255},  {1, -1, 90, 255, true, 2, 30},  {3, 1, 255, 255, false, 11, 255},
      {7, -1, 255, 255, false, -1, 255},
  };
  for (const Case& c : cases) {
    const SpriteBlend b = SelectLayerBlend(c.blendType, c.layerMode, c.opacity, c.layerOpacity, c.lower);
    EXPECT_EQ(b.mode, c.mode) << c.blendType << "/" << c.layerMode;
    // A mode of -1, as blend type 7 yields, leaves the value unchecked.
    if (c.mode != -1) {
      EXPECT_EQ(b.value, c.value) << c.blendType << "/" << c.layerMode;
    }
  }
}

}  // namespace
