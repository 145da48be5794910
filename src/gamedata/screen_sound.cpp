// The screen-and-sound record's defaults and its reset.
#include "gamedata/screen_sound.h"

#include <algorithm>

#include "foundation/function_key_options.h"
#include "foundation/game_state_reset.h"
#include "gamedata/screen_size.h"

Game_ScreenSound LiveScreenSound;
std::unordered_map<std::string, std::string> TextDictionary;

Game_ScreenSound::Game_ScreenSound() { SetDefaults(); }

void Game_ScreenSound::SetDefaults() {
  // Flooring the scale at 1 prevents division by zero. A width of 1280 at scale 2 gives 640 and a
  // font size of 22.
  const int s = std::max(ScreenScale, 1);
  const int w = ScreenWidth / s;
  messageFontSize = w < 640 ? 12 : w < 800 ? 22 : 28;
  // Mode 1 draws half the frames and mode 2 a quarter of them.
  QualityMode = std::clamp(FunctionKeySettings.FrameSkip, 0, 2);
  QualityFactor = QualityMode == 0 ? 1.0f : QualityMode == 1 ? 0.5f : 0.25f;
  SavedLanguage = -1;
  SpareText4.clear();
}

namespace {
// The fresh record's constructor reruns SetDefaults from the current screen size and skip setting.
const GameStateRegistrar kScreenAndSoundReset{"screen and sound", [] {
  LiveScreenSound = Game_ScreenSound{};
  TextDictionary.clear();
}};
}  // namespace
