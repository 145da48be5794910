// The game-wide screen-and-sound state saved with every snapshot. Subsystems add
// the fields they own as they land.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/saved_music.h"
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
  // A decide or cancel key held through a key-input wait answers again at each repeat pulse
  // (no system value sets them yet: off).
  uint8_t DecideKeyRepeats = 0;
  uint8_t CancelKeyRepeats = 0;
  Game_EventInterpreter rootInterpreter;  // not saved; reset as root once the common events are read
  std::array<std::string, 5> FontNames;     // font-name overrides of slots 0..4 (4: keyboard input)
  std::array<int32_t, 5> FontSlotValues{};  // 1 set, 0 cleared, -1 name missing on older game data
  std::string DefaultFontName;              // the keyboard input's font
  SavedMusic savedMusic;         // what the reload after a load plays again
  int32_t panoramaParallax = 0;  // 0 the panorama stays put; d moves it by the view / d
};
extern Game_ScreenSound LiveScreenSound;
