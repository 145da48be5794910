// The screen commands: tone and flash (151), the transition's choice, capture and start
// (160 to 162), the shake, scroll and effect commands (280, 281, 290).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "display/game_screen_sound.h"
#include "display/screen.h"
#include "display/screen_mask.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"
#include "map/map_units.h"
#include "support/game_state_fixture.h"

namespace {

class ScreenCommandsTest : public GameStateTest {
 protected:
  // Runs one command through its row's handler; answers the handler's answer.
  bool Run(std::initializer_list<int32_t> args) {
    command_.args.assign(args);
    in_.currentCommand = &command_;
    const CommandRow& row = FindCommandRow(command_.args[0]);
    EXPECT_NE(row.handler, nullptr) << command_.args[0];
    return row.handler ? row.handler(in_) : false;
  }
  Game_EventInterpreter in_;
  EventCommand command_;
};

TEST_F(ScreenCommandsTest, ToneAndFlashFromPercentages) {
  struct Case {
    int32_t percent;
    int16_t tone;
  } cases[] = {{0, -255}, {200, 255}, {150, 127}, {99, -2}, {100, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Run({151, c.percent | (100 << 8) | (c.percent << 16), 0}));
    const Game_ScreenSound& rec = LiveScreenSound;
    EXPECT_EQ(rec.ToneTarget[0], c.tone) << c.percent;
    EXPECT_EQ(rec.ToneTarget[1], 0);
    EXPECT_EQ(rec.ToneTarget[2], c.tone);
    EXPECT_EQ(rec.ToneFramesTotal, 1) << "a frame operand of 0 changes over one frame";
  }
  // The flash adds 255 and keeps up to 510; operands are clamped before the 16-bit fields.
  ASSERT_TRUE(Run({151, 200 | (100 << 8) | (100 << 16) | (1 << 24), 30}));
  EXPECT_EQ(LiveScreenSound.FlashColour, (ToneRgb{510, 255, 255}));
  EXPECT_EQ(LiveScreenSound.FlashFramesLeft, 31);
  // (Operands of 1000000 and more name variables; these are plain values.)
  ASSERT_TRUE(Run({151, 0, 999999, 999999, -999999, 100}));
  EXPECT_EQ(LiveScreenSound.ToneTarget, (ToneRgb{255, -255, 0}));
  EXPECT_EQ(LiveScreenSound.ToneFramesTotal, 32766);
}

TEST_F(ScreenCommandsTest, TransitionChoiceCaptureAndStart) {
  ASSERT_TRUE(Run({160, -1, 30 | 0x10000}));
  EXPECT_EQ(LiveScreenSound.TransitionImageNumber, -1);
  EXPECT_EQ(LiveScreenSound.TransitionFrames, 30);
  EXPECT_EQ(LiveScreenSound.TransitionByImage, 1);
  EXPECT_EQ(Screen.TransitionPlainFade, 1);
  EXPECT_EQ(Screen.TransitionFrames, 30);
  ASSERT_TRUE(Run({160, -1, 0, 999999}));
  EXPECT_EQ(Screen.TransitionFrames, 65535) << "frames from the operand, clamped";
  // -2 with no image chosen changes nothing, not even the frames.
  Screen.SetTransition(-2, 7, false);
  EXPECT_EQ(Screen.TransitionFrames, 65535);

  Screen.TransitionFrames = 20;
  Screen.TransitionRunning = 1;
  EXPECT_FALSE(Run({161})) << "161 waits while a transition runs";
  EXPECT_FALSE(Run({162})) << "162 too";
  Screen.TransitionRunning = 0;
  Screen.TransitionPrepared = 0;
  ASSERT_TRUE(Run({162})) << "162 captures by itself";
  EXPECT_EQ(Screen.TransitionRunning, 1);
  EXPECT_EQ(Screen.TransitionPrepared, 0);
  EXPECT_EQ(Screen.TransitionFramesLeft, 20);
  EXPECT_EQ(Screen.ActivePlainFade, 1);
}

TEST_F(ScreenCommandsTest, ShakeScrollAndEffectEdges) {
  ChipSize = 32;
  struct Case {
    const char* what;
    std::vector<int32_t> args;
    std::function<bool()> holds;
  } cases[] = {
      {"280 mode 0 starts channel 0", {280, 3 | (2 << 4), 50}, [] { return GameMap.shake[0].duration == 51 && GameMap.shake[0].strength == 9; }},
      {"280 mode 2 lets both wind down", {280, 2 << 8, 0},
       [] { return GameMap.shake[0].duration == 0 && GameMap.shake[0].strength != 0; }},
      {"281 two tiles", {281, 0, 2, 0}, [] { return GameMap.scrollRestX == 256 && GameMap.scrollDirectionX == 6; }},
      {"281 two pixels", {281, 0x200, 2, 0}, [] { return GameMap.scrollRestX == 8; }},
      {"281 large offset", {281, 0, 999999, 0}, [] { return GameMap.scrollRestX == 999999 * 128; }},
      {"281 lock both", {281, 2}, [] { return LiveScreenSound.ScrollMode == 3; }},
      {"281 unlock", {281, 3}, [] { return LiveScreenSound.ScrollMode == 0; }},
      {"281 lock vertical", {281, 5}, [] { return LiveScreenSound.ScrollMode == 2; }},
      {"281 and horizontal", {281, 4}, [] { return LiveScreenSound.ScrollMode == 3; }},
      {"290 zoom at 0 percent zooms to 1", {290, 2, 10, 0, 0, 5, 6, 0},
       [] { return GameMap.zoomTargetPercent == 1; }},
      {"290 mask fill", {290, 3 | (4 << 4)},
       [] { return ScreenMask.MaskLog.size() == 1 && ScreenMask.MaskLog[0].mode == 1; }},
      {"290 tile layers use the mask", {290, 3 | (9 << 4)}, [] { return LiveScreenSound.MapEffectSetting == 1; }},
  };
  for (const Case& c : cases) {
    command_.args.assign(c.args.begin(), c.args.end());
    in_.currentCommand = &command_;
    ASSERT_TRUE(FindCommandRow(c.args[0]).handler(in_)) << c.what;
    EXPECT_TRUE(c.holds()) << c.what;
  }
  EXPECT_FALSE(in_.waitScroll);
}

}  // namespace
