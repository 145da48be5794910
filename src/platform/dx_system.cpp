/*
 * Answers the calendar clock and breaks it into date fields, measures the desktop of the window's
 * monitor, works out how far a screen may be magnified to fit it, and maps SDL controller types to
 * the kit's pad kinds. The file-scope flags let the dxtest setters stand a fixed clock or desktop
 * in for the real ones.
 */
#include "platform/dx_system.h"

#include "platform/dx.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>

namespace {
bool fixedCalendar = false;
int64_t fixedCalendarSeconds = 0;
bool fakeDesktop = false;
int fakeDesktopWidth = 0;
int fakeDesktopHeight = 0;
}  // namespace

int64_t DxGetCalendarSeconds() {
  if (fixedCalendar) return fixedCalendarSeconds;
  return static_cast<int64_t>(std::time(nullptr));
}

// Fills `out` with zeros first, so any false answer after the null check leaves every field at 0.
bool DxBreakDownTime(int64_t seconds, bool universal, DxCalendarTime* out) {
  if (out == nullptr) return false;
  *out = DxCalendarTime{};
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  std::tm* ok = universal ? gmtime_r(&t, &parts) : localtime_r(&t, &parts);
  if (ok == nullptr) return false;
  // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year
  // 2024, month 1.
  out->year = parts.tm_year + 1900;
  out->month = parts.tm_mon + 1;
  out->day = parts.tm_mday;
  out->hour = parts.tm_hour;
  out->minute = parts.tm_min;
  out->second = parts.tm_sec;
  // A negative tm_isdst means unknown and is reported as 0.
  out->daylightSaving = parts.tm_isdst > 0 ? 1 : 0;
  return true;
}

static bool DesktopSize(int* w, int* h) {
  if (fakeDesktop) {
    *w = fakeDesktopWidth;
    *h = fakeDesktopHeight;
    // A fake desktop with a zero or negative side answers false, so the callers fall back to the
    // kit's desktop size or to scale 1.0.
    return *w > 0 && *h > 0;
  }
  // The monitor the window is on; without a window, the kit's desktop.
  if (SDL_Window* window = static_cast<SDL_Window*>(DxGetMainWindow())) {
    SDL_DisplayMode mode;
    int index = SDL_GetWindowDisplayIndex(window);
    if (index >= 0 && SDL_GetDesktopDisplayMode(index, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      *w = mode.w;
      *h = mode.h;
      return true;
    }
  }
  DxGetDesktopSize(w, h);
  return *w > 0 && *h > 0;
}

void DxGetDesktopInfo(int* w, int* h) {
  int dw = 0, dh = 0;
  if (!DesktopSize(&dw, &dh)) DxGetDesktopSize(&dw, &dh);
  if (w) *w = dw;
  if (h) *h = dh;
}

double DxGetFittingWindowScale(int w, int h) {
  int dw = 0, dh = 0;
  if (w <= 0 || h <= 0 || !DesktopSize(&dw, &dh)) return 1.0;
  // The tighter axis decides the scale. For a 1920x1080 desktop and a 640x480 screen, min(3.0,
  // 2.25) gives 2.25.
  double scale = std::min(static_cast<double>(dw) / w, static_cast<double>(dh) / h);
  return std::max(scale, 0.1);
}

int DxPadKindOfControllerType(int sdlType) {
  switch (sdlType) {
    case SDL_CONTROLLER_TYPE_XBOX360: return 1;
    case SDL_CONTROLLER_TYPE_XBOXONE: return 2;
    case SDL_CONTROLLER_TYPE_PS3: return 3;
    case SDL_CONTROLLER_TYPE_PS4: return 4;
    case SDL_CONTROLLER_TYPE_PS5: return 5;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT: return 6;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT: return 7;
    // A pair of Joy-Cons works as one full controller.
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return 8;
    default: return 0;
  }
}

namespace dxtest {
// Turning it off keeps the stored seconds, but DxGetCalendarSeconds ignores them while the flag is
// false.
void UseFixedCalendar(bool on, int64_t seconds) {
  fixedCalendar = on;
  fixedCalendarSeconds = seconds;
}
void UseFakeDesktop(bool on, int w, int h) {
  fakeDesktop = on;
  fakeDesktopWidth = w;
  fakeDesktopHeight = h;
}
}  // namespace dxtest
