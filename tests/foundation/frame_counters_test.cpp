/*
 * Drives UpdateFrameCounters and NoteWindowActivity under a manual clock and checks three things
 * they share through globals: the passes-per-second rate, the elapsed seconds in LiveScreenSound,
 * and SecondStartMs. Whether time with the window in the background counts depends on
 * GameDataVersion. The last test pushes real focus events at the headless game window, so its
 * focus listener feeds the background time rather than a direct call.
 */
#include <gtest/gtest.h>

#include "app/subsystem_hooks.h"
#include "foundation/frame_counters.h"
#include "foundation/function_key_options.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_sound.h"
#include "platform/dx.h"
#include "support/game_state_fixture.h"

namespace {

class FrameCountersTest : public ::testing::Test {
 protected:
  // Version 334 is used as a newer game, whose clock stops in the background; tests set 333 to get
  // the older rule that counts that time.
  void SetUp() override {
    RegisterSubsystemHooks();
    ResetGameState();
    dxtest::UseManualClock(true, 50000);
    GameDataVersion = 334;
  }
  void TearDown() override {
    dxtest::UseManualClock(false);
    ResetGameState();
  }
  int Elapsed() const { return LiveScreenSound.ElapsedSeconds; }
};

TEST_F(FrameCountersTest, InternalRateSettlesAtTheRateOfPasses) {
  for (int i = 0; i < 29; ++i) {
    EXPECT_EQ(UpdateFrameCounters(true), 0);  // no window closed yet
    dxtest::AdvanceClock(17);
  }
  // Steady 60 passes a second.
  int fps = 0;
  // Steps of 17, 17 and 16 ms average 16.67 ms, so the rate should settle at 60.
  for (int i = 0; i < 300; ++i) {
    fps = UpdateFrameCounters(true);
    dxtest::AdvanceClock(i % 3 == 2 ? 16 : 17);
  }
  EXPECT_NEAR(fps, 60, 1);
  // Calls that do not count change nothing in the rate.
  dxtest::AdvanceClock(2000);
  EXPECT_EQ(UpdateFrameCounters(false), fps);
}

// A 3500 ms stall is taken in one call. Three whole seconds are added and SecondStartMs moves on
// 3000 ms, leaving the 500 ms remainder in the current second.
TEST_F(FrameCountersTest, AStallAddsItsWholeSecondsAtOnce) {
  UpdateFrameCounters(true);
  const int start = SecondStartMs;
  dxtest::AdvanceClock(3500);
  UpdateFrameCounters(false);
  EXPECT_EQ(Elapsed(), 3);
  EXPECT_EQ(DxGetTickMs() - SecondStartMs, 500);
  EXPECT_EQ(SecondStartMs - start, 3000);
  EXPECT_EQ(MillisecondsIntoSecond(), 500);
}

// The background stretch is 100 passes of 100 ms. Those 10000 ms go to BackgroundTimeMs, not to
// the elapsed seconds, and counting resumes once focus returns.
TEST_F(FrameCountersTest, TheBackgroundStopsTheClockOfNewerGames) {
  UpdateFrameCounters(true);
  dxtest::AdvanceClock(1000);
  UpdateFrameCounters(true);
  EXPECT_EQ(Elapsed(), 1);
  NoteWindowActivity(false, DxGetTickMs64());
  for (int i = 0; i < 100; ++i) {  // ten seconds in the background, the loop running on
    dxtest::AdvanceClock(100);
    UpdateFrameCounters(true);
  }
  NoteWindowActivity(true, DxGetTickMs64());
  UpdateFrameCounters(true);
  EXPECT_EQ(Elapsed(), 1);
  EXPECT_EQ(BackgroundTimeMs, 10000);
  dxtest::AdvanceClock(1000);
  UpdateFrameCounters(true);
  EXPECT_EQ(Elapsed(), 2);
}

TEST_F(FrameCountersTest, OlderGamesCountTheBackground) {
  GameDataVersion = 333;
  UpdateFrameCounters(true);
  NoteWindowActivity(false, DxGetTickMs64());
  dxtest::AdvanceClock(10000);
  NoteWindowActivity(true, DxGetTickMs64());
  UpdateFrameCounters(true);
  EXPECT_EQ(Elapsed(), 10);
}

// Elapsed starts at 7 and 400 passes of 10 ms add 4000 ms. The expected 11 shows that the 5000 ms
// in the background before the first call were not subtracted.
TEST_F(FrameCountersTest, TheClockNeverRunsBackwards) {
  // Background time before the first call is not taken off later seconds.
  NoteWindowActivity(false, DxGetTickMs64());
  dxtest::AdvanceClock(5000);
  NoteWindowActivity(true, DxGetTickMs64());
  LiveScreenSound.ElapsedSeconds = 7;
  UpdateFrameCounters(true);
  int last = Elapsed();
  for (int i = 0; i < 400; ++i) {
    dxtest::AdvanceClock(10);
    UpdateFrameCounters(true);
    EXPECT_GE(Elapsed(), last);
    last = Elapsed();
  }
  EXPECT_EQ(Elapsed(), 11);
  // Nor when the game data (and with it the rule) changes after a background stretch.
  GameDataVersion = 333;
  NoteWindowActivity(false, DxGetTickMs64());
  dxtest::AdvanceClock(3000);
  NoteWindowActivity(true, DxGetTickMs64());
  GameDataVersion = 334;
  UpdateFrameCounters(true);
  EXPECT_GE(Elapsed(), last);
  // Ticks past the 31-bit wrap of the millisecond tick.
  dxtest::UseManualClock(true, 0x7FFFFF00LL);
  ResetFrameCounters();
  LiveScreenSound.ElapsedSeconds = 0;
  UpdateFrameCounters(true);
  dxtest::AdvanceClock(1500);
  UpdateFrameCounters(true);
  EXPECT_EQ(Elapsed(), 1);
}

// After 300 ms, moving the start 200 ms later leaves 100 ms into the second. Moving it 2000 ms
// earlier gives 2100 ms, which the next call turns into two seconds while keeping the 100 ms.
TEST_F(FrameCountersTest, AWrittenSecondStartMovesTheClock) {
  SecondStartMs = 12345;  // before the first call a written value is not kept
  UpdateFrameCounters(true);
  EXPECT_EQ(SecondStartMs, DxGetTickMs());
  dxtest::AdvanceClock(300);
  SecondStartMs += 200;
  EXPECT_EQ(MillisecondsIntoSecond(), 100);
  SecondStartMs -= 2000;
  UpdateFrameCounters(false);
  EXPECT_EQ(Elapsed(), 2);
  EXPECT_EQ(MillisecondsIntoSecond(), 100);
  EXPECT_EQ(DxGetTickMs() - SecondStartMs, 100);
}

// Out-of-range modes clamp to 0 or 2, and the factor halves with each mode (1.0, 0.5, 0.25). Mode
// 2 also sets FrameSkip to 2, and (2 + 1) % 3 cycles back to 0.
TEST_F(FrameCountersTest, QualityModeIsClamped) {
  SetQualityMode(-5);
  EXPECT_EQ(LiveScreenSound.QualityMode, 0);
  EXPECT_FLOAT_EQ(LiveScreenSound.QualityFactor, 1.0f);
  SetQualityMode(7);
  EXPECT_EQ(LiveScreenSound.QualityMode, 2);
  EXPECT_EQ(FunctionKeySettings.FrameSkip, 2);
  EXPECT_FLOAT_EQ(LiveScreenSound.QualityFactor, 0.25f);
  SetQualityMode((LiveScreenSound.QualityMode + 1) % 3);
  EXPECT_EQ(LiveScreenSound.QualityMode, 0);
  SetQualityMode(1);
  EXPECT_FLOAT_EQ(LiveScreenSound.QualityFactor, 0.5f);
}

}  // namespace

#include <SDL.h>

#include "foundation_fixture.h"

namespace {

class BackgroundTimeTest : public WindowGameFolderTest {};

void PushFocus(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(DxGetMainWindow()));
  SDL_PushEvent(&e);
}

TEST_F(BackgroundTimeTest, TheGameWindowsFocusEventsFeedTheBackgroundTime) {
  ResetFrameCounters();  // listens to the game window's focus
  PushFocus(SDL_WINDOWEVENT_FOCUS_LOST);
  dxtest::AdvanceClock(2500);
  EXPECT_EQ(BackgroundTimeAt(DxGetTickMs64()), 2500);
  PushFocus(SDL_WINDOWEVENT_FOCUS_GAINED);
  // This is expected straight after the push, before any pump, so the focus event has already been
  // counted when it is pushed.
  EXPECT_EQ(BackgroundTimeMs, 2500);
  DxSetRunWhileInactive(1);
  DxPumpMessages();
  DxSetRunWhileInactive(0);
  EXPECT_EQ(BackgroundTimeMs, 2500);  // counted once, however often the events are seen
}

}  // namespace
