// The function keys on the running game: the quality switch (F5) steps the quality mode
// and makes the text resources again; the game can forbid it.
#include "display/function_keys.h"

#include "display/game_screen_sound.h"
#include "display/screen.h"
#include "foundation/frame_counters.h"
#include "foundation/function_key_options.h"
#include "scene/map_scene_seams.h"
#include "sound_input/input.h"
#include "text/glyph_cache.h"
#include "text/text_fixture.h"

namespace {

class FunctionKeys : public TextKitTest {
 protected:
  // The cache's handle of slot 0 at size 20 (0 when none).
  static int HeldFont() {
    const auto& row = GlyphCache.rows[size_t(GlyphCacheStore::RowIndex(0, 0, 1))];
    return row.size() > 20 ? row[20] : 0;
  }
  // A font handle in the cache; the quality switch must drop it.
  static int CachedFont() {
    GlyphCache.GetFont(0, 20, 0, 0, 1);
    return HeldFont();
  }
  static void PressF5(bool pressed) { InputState.F5Pressed = pressed ? 1 : 0; }
};

TEST_F(FunctionKeys, F5StepsTheQualityModeAndMakesFontsAgain) {
  struct Case {
    int from, to;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}}) {
    SCOPED_TRACE(c.from);
    SetQualityMode(c.from);
    ASSERT_GT(CachedFont(), 0);
    PressF5(true);
    ApplyFunctionKeys(false);
    EXPECT_EQ(FunctionKeySettings.FrameSkip, c.to);
    EXPECT_EQ(LiveScreenSound.QualityMode, c.to);
    EXPECT_EQ(HeldFont(), 0);
  }
}

TEST_F(FunctionKeys, F5DoesNothingWhenNotPressedOrForbidden) {
  SetQualityMode(0);
  const int font = CachedFont();
  ASSERT_GT(font, 0);
  PressF5(false);
  ApplyFunctionKeys(false);
  EXPECT_EQ(LiveScreenSound.QualityMode, 0);
  // Basic-settings byte 23 at 0: the game forbids the quality switch.
  SetBasicByte(23, 0);
  PressF5(true);
  ApplyFunctionKeys(false);
  EXPECT_EQ(LiveScreenSound.QualityMode, 0);
  EXPECT_EQ(HeldFont(), font);
}

TEST_F(FunctionKeys, TheSceneLoopAndTheModalScreensReachThem) {
  SetQualityMode(0);
  PressF5(true);
  HandleFunctionKeys(false);  // the scene loop's call
  EXPECT_EQ(LiveScreenSound.QualityMode, 1);
  CallModalFunctionKeys();    // an error box's key wait
  EXPECT_EQ(LiveScreenSound.QualityMode, 2);
}

}  // namespace
