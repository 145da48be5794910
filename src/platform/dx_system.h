// Window, screen and clock operations that the system values reach beyond the
// core kit (platform/dx.h): the calendar clock in local or universal time, and how far the window may be
// magnified on the desktop.
#pragma once

#include <cstdint>

#include "platform/dx.h"  // the screen-copy option and the cursor re-apply

// A broken-down calendar time.
struct DxCalendarTime {
  int year = 0;     // four digits
  int month = 0;    // 1 to 12
  int day = 0;      // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int daylightSaving = 0;  // 1 while daylight saving time is in force (local time only)
};

// The current calendar time in whole seconds since the epoch (the test clock while set).
int64_t DxGetCalendarSeconds();
// Breaks a calendar time down as local time or as universal time. Answers false when the
// C library cannot represent it (the fields are then left at 0).
bool DxBreakDownTime(int64_t seconds, bool universal, DxCalendarTime* out);

// The size of the monitor the window is on (its desktop mode; a test's fixed desktop).
void DxGetDesktopInfo(int* w, int* h);

// The largest window scale at which a screen of w x h pixels still fits the desktop
// (at least 0.1; 1.0 when the desktop size is unknown).
double DxGetFittingWindowScale(int w, int h);

// The kit's pad kinds: 0 unknown, 1 Xbox 360, 2 Xbox One, 3 DualShock 3, 4 DualShock 4,
// 5 DualSense, 6 Joy-Con (L), 7 Joy-Con (R), 8 Switch Pro controller, 9 HORI pad for
// Switch. Maps an SDL game-controller type to its kind; types without one are 0.
int DxPadKindOfControllerType(int sdlType);

namespace dxtest {
// A fixed calendar clock: while on, DxGetCalendarSeconds answers the given seconds.
void UseFixedCalendar(bool on, int64_t seconds = 0);
// A desktop of the given size for DxGetFittingWindowScale and DxGetDesktopInfo, in place of
// the monitor the window is on.
void UseFakeDesktop(bool on, int w = 0, int h = 0);
}  // namespace dxtest
