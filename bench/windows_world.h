// The play state the window benchmarks start from: a fresh game on a 640 x 480 screen at
// scale 1, game data of version 350, the map scene, the message font at 18, the windows
// placed by the system's defaults, revealing at 1000 with no opening delay.
#pragma once

#include "foundation/game_state_reset.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "display/scene_requests.h"
#include "gamedata/map_view.h"
#include "text/font_settings.h"

namespace benchsupport {

inline void FreshWindowsPlayState() {
  ResetGameState();
  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenScale = 1;
  ChipSize = 16;
  FrameStep = 1;
  GameDataVersion = 350;
  SceneNumber = 1;
  LiveScreenSound.messageFontSize = 18;
  SetupFontsForLanguage();
  auto& sys = LiveSystemSlots.value;
  sys[1] = sys[2] = sys[3] = sys[4] = -1;
  sys[9] = 1000;
  sys[10] = 0;
  sys[14] = 1;
}

}  // namespace benchsupport
