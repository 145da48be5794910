#include "gamedata/system_slots.h"

#include <algorithm>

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
  value[100] = value[101] = value[102] = 100;
  value[125] = 5;
  value[129] = value[130] = 100;
  value[134] = value[135] = 1;
  value[146] = 1;
  SetLayoutDefaults(640, 480, 1, 32, 1, 10000);
}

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
  int g = -999;
  if (version >= 230) g = layoutByScreen == 1 ? std::min(w, h) / 30 / s : 14 / s;
  value[26] = value[27] = g;
}
