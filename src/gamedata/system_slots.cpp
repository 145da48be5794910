/*
 * Gives the system-value slots their start values. The constructor fills fixed starting numbers,
 * then SetDefaults adds those that depend on the screen size, scale, chip size, basic-settings
 * byte 35 and the game-data version. The registered reset rebuilds LiveSystemSlots the same way.
 */
#include "gamedata/system_slots.h"

#include <algorithm>

#include "foundation/game_state_reset.h"
#include "gamedata/basic_settings.h"
#include "gamedata/game_data_version.h"
#include "gamedata/map_view.h"
#include "gamedata/screen_size.h"

SystemSlots LiveSystemSlots;

SystemSlots::SystemSlots() {
  value[1] = value[2] = value[3] = value[4] = -1;
  value[17] = value[18] = value[19] = -1;
  value[9] = 120;
  value[10] = 1;
  value[11] = 1000000;
  value[14] = 1;
  value[15] = 16;
  value[16] = 5;
  value[25] = -1;
  value[37] = 2;
  value[42] = 1;
  value[61] = -1;
  value[65] = 255;
  value[66] = -1;
  value[74] = 1;
  value[134] = value[135] = 1;
  SetDefaults();
}

void SystemSlots::SetDefaults() {
  // Byte 35 is read only when the settings hold that many fields; otherwise layout by cells (0)
  // applies, and the scale passed is at least 1.
  const int8_t* layout = GameBasicSettings.byteFields.size() > 35 ? GameBasicSettings.byteFields[35] : nullptr;
  // The window layout values (5, 6, 40, 41), 23 and the choice values 26 and 27.
  SetLayoutDefaults(ScreenWidth, ScreenHeight, std::max(ScreenScale, 1), ChipSize, layout ? *layout : 0,
                    GameDataVersion);
  value[28] = 0;
  value[100] = value[101] = value[102] = 100;
  value[49] = 0;
  value[123] = 0;
  value[125] = 5;
  value[122] = 0;
  value[129] = value[130] = 100;
  value[146] = 1;
}

// Example: 640x480 at scale 1, by screen, gives 5=320, 6=137, 40=150, 41=400, 23=10 and 26=27=16.
// By cells with c=32 it gives 320, 137, 150, 400, 10 and 14.
void SystemSlots::SetLayoutDefaults(int w, int h, int s, int c, int layoutByScreen, int version) {
  if (s < 1) s = 1;
  int shown = w / s;
  value[23] = shown < 640 ? 5 : 10;
  if (layoutByScreen == 1) {
    value[5] = static_cast<int16_t>(w * 10 / 20 / s);
    value[6] = static_cast<int16_t>(static_cast<int>(h * 4.3 / 15) / s);
    value[40] = static_cast<int16_t>(static_cast<int>(w * 4.7 / 20) / s);
    value[41] = static_cast<int16_t>(static_cast<int>(h * 12.5 / 15) / s);
  } else {
    value[5] = static_cast<int16_t>(c * 10);
    value[6] = static_cast<int16_t>(static_cast<int>(c * 4.3));
    value[40] = static_cast<int16_t>(static_cast<int>(c * 4.7));
    value[41] = static_cast<int16_t>(static_cast<int>(c * 12.5));
  }
  // Formats before 230 get -999 for both choice values.
  int g = -999;
  if (version >= 230) g = layoutByScreen == 1 ? std::min(w, h) / 30 / s : 14 / s;
  value[26] = value[27] = g;
}

namespace {
// A fresh SystemSlots reruns SetDefaults against the current screen and settings.
const GameStateRegistrar kSystemSlotsReset{"system slots", [] { LiveSystemSlots = SystemSlots{}; }};
}  // namespace
