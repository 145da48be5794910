// The screen commands: tone and flash (151), the transition's choice, capture and start
// (160 to 162), the shake, scroll and effect commands (280, 281, 290).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "display/screen.h"
#include "display/screen_mask.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_sound.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/event_interpreter.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "support/game_state_fixture.h"

namespace {

// Each test runs commands straight through their rows' handlers on one interpreter and one member
// command, which stays alive between calls.
class ScreenCommandsTest : public GameStateTest {
 protected:
  // Runs one command through its row's handler; answers the handler's answer.
  bool Run(std::vector<int32_t> args) {
    command_.args.assign(args.begin(), args.end());
    in_.currentCommand = &command_;
    // If no handler is registered, the test fails and Run answers false instead of calling through
    // a null handler.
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
  // The colour word holds red in bits 0 to 7, green in 8 to 15 and blue in 16 to 23, as
  // percentages with 100 neutral. The tone is (p - 100) * 255 / 100, cut toward zero: 150 gives
  // 127 and 99 gives -2.
  for (const Case& c : cases) {
    // A frame operand of 0 is raised to one frame.
    ASSERT_TRUE(Run({151, c.percent | (100 << 8) | (c.percent << 16), 0}));
    const ScreenTone& rec = Screen.tone;
    EXPECT_EQ(rec.ToneTarget[0], c.tone) << c.percent;
    EXPECT_EQ(rec.ToneTarget[1], 0);
    EXPECT_EQ(rec.ToneTarget[2], c.tone);
    EXPECT_EQ(rec.ToneFramesTotal, 1) << "a frame operand of 0 changes over one frame";
  }
  // The flash adds 255 and keeps up to 510; operands are clamped before the 16-bit fields.
  ASSERT_TRUE(Run({151, 200 | (100 << 8) | (100 << 16) | (1 << 24), 30}));
  // Bit 24 makes it a flash. Red at 200 percent becomes 255 + 255 = 510, the others 255, and 30
  // frames give 31 frames left.
  EXPECT_EQ(Screen.tone.FlashColour, (ToneRgb{510, 255, 255}));
  EXPECT_EQ(Screen.tone.FlashFramesLeft, 31);
  // (Operands of 1000000 and more name variables; these are plain values.)
  ASSERT_TRUE(Run({151, 0, 999999, 999999, -999999, 100}));
  // Huge plain operands are clamped, the tone to the ends of -255..255 and the frames to 32766.
  EXPECT_EQ(Screen.tone.ToneTarget, (ToneRgb{255, -255, 0}));
  EXPECT_EQ(Screen.tone.ToneFramesTotal, 32766);
}

TEST_F(ScreenCommandsTest, TransitionChoiceCaptureAndStart) {
  // Image -1 with bit 16 set in the frame word gives a plain fade over 30 frames.
  ASSERT_TRUE(Run({160, -1, 30 | 0x10000}));
  EXPECT_EQ(Screen.chosenTransition.imageNumber, -1);
  EXPECT_EQ(Screen.chosenTransition.frames, 30);
  EXPECT_EQ(Screen.chosenTransition.byImage, 1);
  EXPECT_EQ(Screen.TransitionPlainFade, 1);
  EXPECT_EQ(Screen.TransitionFrames, 30);
  // The fourth operand of 999999 replaces the frames and is held to 65535.
  ASSERT_TRUE(Run({160, -1, 0, 999999}));
  EXPECT_EQ(Screen.TransitionFrames, 65535) << "frames from the operand, clamped";
  // -2 with no image chosen changes nothing, not even the frames.
  Screen.SetTransition(-2, 7, false);
  EXPECT_EQ(Screen.TransitionFrames, 65535);

  Screen.TransitionFrames = 20;
  Screen.TransitionRunning = 1;
  // While a transition runs, 161 and 162 answer false, so the interpreter waits on them.
  EXPECT_FALSE(Run({161})) << "161 waits while a transition runs";
  EXPECT_FALSE(Run({162})) << "162 too";
  Screen.TransitionRunning = 0;
  Screen.TransitionPrepared = 0;
  // With nothing prepared, 162 captures the screen itself and starts. It clears the prepared flag
  // and counts down from the TransitionFrames of 20.
  ASSERT_TRUE(Run({162})) << "162 captures by itself";
  EXPECT_EQ(Screen.TransitionRunning, 1);
  EXPECT_EQ(Screen.TransitionPrepared, 0);
  EXPECT_EQ(Screen.TransitionFramesLeft, 20);
  EXPECT_EQ(Screen.ActivePlainFade, 1);
}

TEST_F(ScreenCommandsTest, ShakeScrollAndEffectEdges) {
  // At chip size 32, the scroll rest counts four units per pixel, so two tiles give 2 * 32 * 4 =
  // 256 and two pixels give 8. A large offset is not clamped.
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
      {"281 lock both", {281, 2}, [] { return GameMap.motion.ScrollMode == 3; }},
      {"281 unlock", {281, 3}, [] { return GameMap.motion.ScrollMode == 0; }},
      {"281 lock vertical", {281, 5}, [] { return GameMap.motion.ScrollMode == 2; }},
      {"281 and horizontal", {281, 4}, [] { return GameMap.motion.ScrollMode == 3; }},
      {"290 zoom at 0 percent zooms to 1", {290, 2, 10, 0, 0, 5, 6, 0},
       [] { return GameMap.zoomTargetPercent == 1; }},
      {"290 mask fill", {290, 3 | (4 << 4)},
       [] { return ScreenMask.MaskLog.size() == 1 && ScreenMask.MaskLog[0].mode == 1; }},
      {"290 tile layers use the mask", {290, 3 | (9 << 4)}, [] { return Screen.mapEffects.MapEffectSetting == 1; }},
  };
  // The cases run in order and share the map, so the scroll modes build on one another: lock both
  // gives 3, unlock 0, vertical 2, and horizontal on top of that 3 again.
  for (const Case& c : cases) {
    command_.args.assign(c.args.begin(), c.args.end());
    in_.currentCommand = &command_;
    ASSERT_TRUE(FindCommandRow(c.args[0]).handler(in_)) << c.what;
    EXPECT_TRUE(c.holds()) << c.what;
  }
  // None of these cases sets the interpreter to wait for the scroll.
  EXPECT_FALSE(in_.waitScroll);
}

// Command 290 on one character (target 1): args[2] frames, args[3] the character's code,
// args[5..7] the values.
TEST_F(ScreenCommandsTest, EffectOnOneCharacter) {
  // One map event, ID 4 at index 0, is the running event.
  GameMap.events.emplace_back().id = 4;
  GameMap.eventIndexById[4] = 0;
  in_.mapEventId = 4;
  // Target 1, one character, sits in the low bits, and the effect kind sits from bit 4 up.
  auto effect = [](int kind) { return 1 | (kind << 4); };
  struct Case {
    const char* what;
    std::vector<int32_t> args;
    std::function<bool(const Game_Character&)> holds;
  } cases[] = {
      {"tone packs the clamped colour", {290, effect(0), 30, -2, 0, 150, -150, 0},
       [](const Game_Character& c) { return c.toneColor == (200 << 16 | 0 << 8 | 100) && c.toneFramesLeft == 30; }},
      {"shake period at least 1", {290, effect(1), -5, -2, 0, 3, 4, 2},
       [](const Game_Character& c) {
         return c.shakeAmplitudeX == 3 && c.shakeAmplitudeY == 4 && c.shakeCount == 2 && c.shakePeriod == 1 &&
                c.shakePhase == 2;
       }},
      {"repeated flash", {290, effect(3), 12, -2, 0, 0, 0, 100},
       [](const Game_Character& c) { return c.flashColor == (100 << 16 | 100 << 8 | 200) && c.flashMode == 1; }},
      {"value transition", {290, effect(4), 10, -2, 0, 50},
       [](const Game_Character& c) { return c.effectTarget == 50 && c.effectFrames == 10 && c.effectStart == 0; }},
      {"altitude", {290, effect(6), 0, -2, 0, 9}, [](const Game_Character& c) { return c.altitude == 9; }},
      {"direction 5 is refused", {290, effect(9), 0, -2, 0, 5}, [](const Game_Character& c) { return c.direction == 2; }},
      {"direction 7", {290, effect(9), 0, -2, 0, 7}, [](const Game_Character& c) { return c.direction == 7; }},
      {"raw flag held to 1", {290, effect(13), 0, -2, 0, 7}, [](const Game_Character& c) { return c.through; }},
      {"speed held to 6", {290, effect(15), 0, -2, 0, 99}, [](const Game_Character& c) { return c.moveSpeed == 6; }},
      {"step length 5 gives 2", {290, effect(18), 0, -2, 0, 5}, [](const Game_Character& c) { return c.stepLength == 2; }},
      {"step length -1 gives 1", {290, effect(18), 0, -2, 0, -1}, [](const Game_Character& c) { return c.stepLength == 1; }},
      {"unknown kind leaves it", {290, effect(40), 0, -2, 0, 1}, [](const Game_Character& c) { return c.stepLength == 1; }},
  };
  // All these cases hit the player (-2 in args[3]) and build on one another: the last case's step
  // length of 1 was left by the one before it. The tone case adds 100 and clamps to 0..200, so
  // 150, -150 and 0 pack as 200, 0 and 100.
  for (const Case& c : cases) {
    ASSERT_TRUE(Run(c.args)) << c.what;
    EXPECT_TRUE(c.holds(GamePlayer)) << c.what;
  }
  // The running event (-1) and an event by ID; a missing character is no fault.
  ASSERT_TRUE(Run({290, effect(6), 0, -1, 0, 3}));
  EXPECT_EQ(GameMap.events[0].altitude, 3);
  ASSERT_TRUE(Run({290, effect(6), 0, 4, 0, 8}));
  EXPECT_EQ(GameMap.events[0].altitude, 8);
  EXPECT_TRUE(Run({290, effect(6), 0, 77, 0, 8}));
  // A value transition goes on from where the running one stands: half way from 0 to 50.
  Game_Character& e = GameMap.events[0];
  // The running transition from 0 to 50 over 10 frames has 5 left, so it stands at 25, which
  // becomes the new start toward -20.
  e.effectStart = 0, e.effectTarget = 50, e.effectFrames = 10, e.effectFramesLeft = 5;
  ASSERT_TRUE(Run({290, effect(4), 4, 4, 0, -20}));
  EXPECT_EQ(e.effectStart, 25);
  EXPECT_EQ(e.effectTarget, -20);
  // A graphic by name: from version 340 the chip graphic goes.
  GameDataVersion = 340;
  GamePlayer.graphicNumber = 12;
  command_.strings = {"CharaChip/hero.png"};
  ASSERT_TRUE(Run({290, effect(50), 0, -2}));
  EXPECT_EQ(GamePlayer.graphicName, "CharaChip/hero.png");
  EXPECT_EQ(GamePlayer.graphicNumber, -1);
}

TEST_F(ScreenCommandsTest, CharactersUseTheMaskByCodeRange) {
  // Events 0, 10 and 11 sit at indexes 0, 1 and 2, and 11 is the running one.
  for (int id : {0, 10, 11}) {
    GameMap.eventIndexById[id] = static_cast<int>(GameMap.events.size());
    GameMap.events.emplace_back().id = id;
  }
  in_.mapEventId = 11;
  // Mode 7 turns the mask on for the codes 10 down to -7. These cover events 0 and 10, the running
  // event by -1, the player by -2 and every party member.
  ASSERT_TRUE(Run({290, 3 | (7 << 4), 0, 10, -7}));
  for (const Game_Character& m : GamePlayer.party) EXPECT_TRUE(m.spriteReady);
  EXPECT_TRUE(GamePlayer.spriteReady);
  EXPECT_TRUE(GameMap.events[0].spriteReady);
  EXPECT_TRUE(GameMap.events[1].spriteReady);
  EXPECT_TRUE(GameMap.events[2].spriteReady) << "the running event by -1";
  // Mode 8 turns it off for -2 to -3, the player and party[0] only, so party[1] at -4 keeps it.
  ASSERT_TRUE(Run({290, 3 | (8 << 4), 0, -2, -3}));
  EXPECT_FALSE(GamePlayer.spriteReady);
  EXPECT_FALSE(GamePlayer.party[0].spriteReady);
  EXPECT_TRUE(GamePlayer.party[1].spriteReady);
  EXPECT_TRUE(GameMap.events[2].spriteReady);
}

}  // namespace
