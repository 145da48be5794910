// The game-wide screen-and-sound state saved with every snapshot. Subsystems add
// the fields they own as they land.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/system_slots.h"
#include "interpreter/event_interpreter.h"

struct Game_ScreenSound {
  float QualityFactor = 1.0f;  // share of frames drawn: 1.0, 0.5 or 0.25
  int QualityMode = 0;
  int ElapsedSeconds = 0;
  int InternalFps = 0;   // 0 until the first half-second window closes
  int DrawnFps = 60;
  int messageFontSize = 18;
  int16_t playerImageNumber = 0;                     // system variable 36
  std::vector<int32_t> partyImageNumbers = std::vector<int32_t>(5, 0);  // 87 to 91
  SystemSlots systemSlots;  // the system-variable slots
  Game_EventInterpreter rootInterpreter;  // not saved; reset as root once the common events are read
};
extern Game_ScreenSound LiveScreenSound;
