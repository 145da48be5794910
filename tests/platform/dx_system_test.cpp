/*
 * Tests the kit's system helpers: splitting seconds into calendar fields, the calendar clock with
 * a fixed value for tests, the window scale that fits a desktop size, the screen copy option, and
 * the mapping from SDL controller types to the kit's pad kinds. The dxtest switches change state
 * that later calls share, so each test that turns one on turns it off before it ends.
 */
#include "platform/dx.h"
#include "platform/dx_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

TEST(DxSystem, BreaksDownUniversalTime) {
  DxCalendarTime t;
  // 2021-03-04 05:06:07 UTC
  ASSERT_TRUE(DxBreakDownTime(1614834367, true, &t));
  EXPECT_EQ(t.year, 2021);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 4);
  EXPECT_EQ(t.hour, 5);
  EXPECT_EQ(t.minute, 6);
  EXPECT_EQ(t.second, 7);
  // With the universal-time flag set, no daylight saving is reported.
  EXPECT_EQ(t.daylightSaving, 0);
}

TEST(DxSystem, RefusesTimesTheLibraryCannotShow) {
  DxCalendarTime t;
  // A time too far out to split fails and leaves the fields zeroed, year included.
  EXPECT_FALSE(DxBreakDownTime(INT64_MAX, true, &t));
  EXPECT_EQ(t.year, 0);
  EXPECT_FALSE(DxBreakDownTime(0, true, nullptr));
}

TEST(DxSystem, FixedCalendarIsAnswered) {
  dxtest::UseFixedCalendar(true, 123456);
  EXPECT_EQ(DxGetCalendarSeconds(), 123456);
  dxtest::UseFixedCalendar(false);
  // With the fixed value off, the real clock answers.
  EXPECT_GT(DxGetCalendarSeconds(), 1600000000);
}

TEST(DxSystem, FittingScaleFollowsTheDesktop) {
  dxtest::UseFakeDesktop(true, 1920, 1080);
  // Width allows 1920 / 640 = 3, height only 1080 / 480 = 2.25, and the smaller ratio wins.
  EXPECT_DOUBLE_EQ(DxGetFittingWindowScale(640, 480), 2.25);   // the height limits
  EXPECT_DOUBLE_EQ(DxGetFittingWindowScale(320, 240), 4.5);
  dxtest::UseFakeDesktop(true, 100, 100);
  EXPECT_DOUBLE_EQ(DxGetFittingWindowScale(6400, 4800), 0.1);  // never below 0.1
  // A zero size gives the plain scale of 1.
  EXPECT_DOUBLE_EQ(DxGetFittingWindowScale(0, 480), 1.0);
  dxtest::UseFakeDesktop(false);
}

TEST(DxSystem, ScreenCopyOptionIsZeroOrOne) {
  DxSetScreenCopyOption(5);
  // Any nonzero option reads back as 1.
  EXPECT_EQ(DxGetScreenCopyOption(), 1);
  DxSetScreenCopyOption(0);
  EXPECT_EQ(DxGetScreenCopyOption(), 0);
}

TEST(DxSystem, PadKindsAreTheKitsNumbers) {
  const struct {
    int sdlType;
    int kind;
  } cases[] = {
      {SDL_CONTROLLER_TYPE_UNKNOWN, 0},
      {SDL_CONTROLLER_TYPE_XBOX360, 1},
      {SDL_CONTROLLER_TYPE_XBOXONE, 2},
      {SDL_CONTROLLER_TYPE_PS3, 3},
      {SDL_CONTROLLER_TYPE_PS4, 4},
      {SDL_CONTROLLER_TYPE_PS5, 5},
      {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT, 6},
      {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT, 7},
      {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO, 8},
      {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, 8},
      {SDL_CONTROLLER_TYPE_VIRTUAL, 0},
      {SDL_CONTROLLER_TYPE_GOOGLE_STADIA, 0},
      {99, 0},
  };
  // Types absent from the kit's list, and numbers SDL does not define, map to 0.
  for (const auto& c : cases) EXPECT_EQ(DxPadKindOfControllerType(c.sdlType), c.kind) << c.sdlType;
}
