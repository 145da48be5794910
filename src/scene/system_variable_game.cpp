// The running engine: the message and choice windows' values, the download state, the
// random seed, the test play and data versions, basic settings, the title-return cause
// and the main routine's and string commands' settings.
#include <cstdint>

#include "display/screen.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/system_links.h"
#include "gamedata/system_values.h"
#include "scene/system_variable_families.h"
#include "sound_input/download_state.h"
#include "text/window_requests.h"

namespace {

using system_variables::Clamp;

// Only 48, 110, 120, 148 and 150 take a write. The target is unnamed and unused, so a write
// through a snapshot changes the same engine state as a live one.
void Write(const SystemValueTarget&, int n, int32_t v) {
  switch (n) {
    case 48:
      // Only -1 aborts. Any other value is dropped, and 48 still reads from the download state.
      if (v == -1) AbortDownload();
      return;
    case 110:
      // The value is passed on as raw bits, so -1 arrives as 0xFFFFFFFF. Reads ask SystemRandom(1,
      // 0) instead.
      SystemRandom(2, static_cast<uint32_t>(v));
      return;
    case 120:
      // Out-of-range causes are clamped: 7 is stored as 2 and -3 as 0.
      SetTitleReturnCause(Clamp(v, 0, 2));
      return;
    case 148:
      MainRoutineSetting = Clamp(v, -1, 5000);
      return;
    case 150:
      StringPostponeMode = Clamp(v, 0, 1);
      return;
    default:
      return;  // read-only
  }
}

int32_t Read(const SystemValueTarget&, int n) {
  switch (n) {
    case 12: return WindowRequests.message.MessageShowing;
    case 13: return EventRunning() ? 1 : 0;
    case 20: return WindowRequests.choice.ShownCursor;
    case 43: case 44: case 45: case 46: case 47: case 48:
      // 43 to 48 read published entries 0 to 5, so 48 is entry 5.
      return Download.Published(n - 43);
    case 51: return Screen.sys.downloadValue;
    case 110: return static_cast<int32_t>(SystemRandom(1, 0));
    case 112: return SystemTestPlayFlag();
    case 114: return GameDataVersion;
    case 115: return SystemLoaderNumber();
    case 118: return SystemBasicByte(0);
    case 120: return SystemTitleReturnCause();
    case 148: return MainRoutineSetting;
    // The read is clamped too, so a value set into the global by other code still reads as 0 or 1.
    case 150: return Clamp(StringPostponeMode, 0, 1);
    case 155: return SystemBasicByte(2);
    case 156: return SystemBasicByte(8);
    case 157: return SystemBasicByte(10);
    case 158: return SystemBasicByte(11);
    case 159: return SystemBasicByte(12);
    default: return 0;  // 113, 143
  }
}

}  // namespace

const SystemVariableFamily kGameVariables{Read, Write};
