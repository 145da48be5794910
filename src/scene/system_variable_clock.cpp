// The clocks: the play clock, the frame counters and quality mode, the calendar time
// with its source and offset, and the commands run in this frame.
#include <atomic>
#include <cstdint>

#include "display/screen.h"
#include "gamedata/system_links.h"
#include "gamedata/frame_state.h"
#include "platform/dx_system.h"
#include "scene/system_variable_families.h"

namespace {

using system_variables::Clamp;

// Weekday-free calendar reads: 76 answers the daylight-saving flag of the unshifted current time,
// ignoring both source and offset. The other numbers break down the current seconds plus
// timeOffsetSeconds, passing timeSource == 1 as DxBreakDownTime's second argument.
int32_t ReadTime(int n) {
  const ScreenSystemFields& f = Screen.sys;
  int64_t now = DxGetCalendarSeconds();
  DxCalendarTime t;
  if (n == 76) {
    DxBreakDownTime(now, false, &t);
    return t.daylightSaving;
  }
  DxBreakDownTime(now + f.timeOffsetSeconds, f.timeSource == 1, &t);
  switch (n) {
    case 77: return t.year;
    case 78: return t.month;
    case 79: return t.day;
    case 80: return t.hour;
    case 81: return t.minute;
    // Everything not matched above answers the second, which covers 82.
    default: return t.second;
  }
}

// Only 29, 30, 33, 75 and 83 have an effect. Every other number, including the computed 31, 32, 76
// to 82 and 108, ignores the write.
void Write(const SystemValueTarget& t, int n, int32_t v) {
  switch (n) {
    case 29:
      // The download worker reads the play clock meanwhile.
      std::atomic_ref<int>(LiveScreenSound.ElapsedSeconds).store(v, std::memory_order_relaxed);
      return;
    case 30:
      SetSecondStartMs(v);
      return;
    case 33:
      t.record.QualityMode = v;
      SystemSetQualityMode(v);
      return;
    case 75:
      // ReadTime only tests timeSource == 1, so the stored source is kept inside 0..1.
      Screen.sys.timeSource = Clamp(v, 0, 1);
      return;
    case 83:
      // Stored unbounded. For example, 3600 moves every field of 77 to 82 one hour ahead.
      Screen.sys.timeOffsetSeconds = v;
      return;
    default:
      return;  // read-only
  }
}

// The target is ignored: every answer comes from the live record, the screen fields or the frame
// state.
int32_t Read(const SystemValueTarget&, int n) {
  switch (n) {
    case 29:
      return std::atomic_ref<int>(LiveScreenSound.ElapsedSeconds).load(std::memory_order_relaxed);
    case 30: return SystemMillisecondsIntoSecond();
    case 31: return LiveScreenSound.InternalFps;
    case 32: return LiveScreenSound.DrawnFps;
    case 33: return LiveScreenSound.QualityMode;
    case 75: return Screen.sys.timeSource;
    case 83: return Screen.sys.timeOffsetSeconds;
    case 108: return CommandsThisFrame;
    default: return ReadTime(n);  // 76 to 82
  }
}

}  // namespace

// Read and Write are paired as one family for the numbers above.
const SystemVariableFamily kClockVariables{Read, Write};
