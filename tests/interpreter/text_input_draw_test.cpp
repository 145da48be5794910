// Drawing the open text-input field: whose field, in which colours, where and how.
#include <gtest/gtest.h>

#include "gamedata/database.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "interpreter/text_input_draw.h"
#include "script_fixture.h"

namespace {

// SetUp gives system database type 12 three fields and 13 rows, so rows 0 to 12 exist. Colour
// writes red, green and blue into fields 0, 1 and 2 of row n, and row 10 is the colour the draw
// plan reads.
class TextInputDrawTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    SystemDatabase.SetTypeCount(13);
    ASSERT_TRUE(SystemDatabase.AppendFields(12, {1, 1, 1}, 3, {0, 0, 0}));
    SystemDatabase.SetDataCount(12, 13);
  }
  static void Colour(int n, int r, int g, int b) {
    SystemDatabase.WriteInt(12, n, 0, r);
    SystemDatabase.WriteInt(12, n, 1, g);
    SystemDatabase.WriteInt(12, n, 2, b);
  }
};

struct CandidateCase {
  TextInputRgb colour10;
  uint32_t background;
};

// Across these cases a dark colour 10 gets 70 added to each channel, capped at 255, and a light
// one gets a black background. The text colour is colour 10 packed as 0xRRGGBB, so (0, 119, 0)
// gives 0x007700. The other two colours pack the same way, so {1, 2, 3} becomes 0x010203, and the
// selection is white in every case.
TEST_F(TextInputDrawTest, CandidateBackgroundFollowsColourTen) {
  const CandidateCase cases[] = {
      {{0, 119, 0}, 0x46BD46},     // weighted 69.853: raised to (70, 189, 70)
      {{234, 0, 0}, 0xFF4646},     // raised red stops at 255: (255, 70, 70)
      {{100, 100, 100}, 0x000000},  // light: black
      {{0, 0, 0}, 0x464646},
  };
  for (const CandidateCase& c : cases) {
    SCOPED_TRACE(c.background);
    const TextInputLook look = TextInputColours(c.colour10, {1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(look.candidateBackground, c.background);
    EXPECT_EQ(look.text, static_cast<uint32_t>(c.colour10.r << 16 | c.colour10.g << 8 | c.colour10.b));
    EXPECT_EQ(look.imeTextBackground, 0x010203u);
    EXPECT_EQ(look.imeUnderline, 0x040506u);
    EXPECT_EQ(look.imeSelection, 0xFFFFFFu);
  }
}

TEST_F(TextInputDrawTest, ChildFieldIsDrawnThroughTheRoot) {
  Colour(10, -5, 119, 0);  // below 0 counts as 0
  // Slots 40 and 41 become the field's x and y, each multiplied by ScreenScale taken as at least
  // 1, and slot 42 becomes its font type.
  LiveSystemSlots.value[40] = 12;
  LiveSystemSlots.value[41] = 34;
  LiveSystemSlots.value[42] = 3;
  Game_EventInterpreter root;
  root.textInputHandle = 0;
  EXPECT_FALSE(PlanTextInputDraw(root).has_value());  // no field: nothing drawn
  Game_EventInterpreter& child = root.CallChild();
  child.textInputHandle = 5;
  root.textInputHandle = 9;  // the root's own members are not consulted
  const std::optional<TextInputLook> look = PlanTextInputDraw(root);
  ASSERT_TRUE(look.has_value());
  EXPECT_EQ(look->candidateBackground, 0x46BD46u);
  EXPECT_EQ(look->x, 12 * std::max(ScreenScale, 1));
  EXPECT_EQ(look->y, 34 * std::max(ScreenScale, 1));
  EXPECT_EQ(look->fontType, 3);
  child.textInputHandle = 0;
  EXPECT_FALSE(PlanTextInputDraw(root).has_value());
  root.textInputHandle = 0;
}

// Modes 1 and 2 swap their font types, while modes 0 and 3 keep theirs.
TEST_F(TextInputDrawTest, FontStyles) {
  const int types[] = {0, 2, 1, 3};
  for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(TextInputFontType(mode), types[mode]) << mode;
}

}  // namespace
