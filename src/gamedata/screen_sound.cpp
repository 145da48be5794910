// The screen-and-sound record's defaults and its reset.
#include "gamedata/screen_sound.h"

#include <algorithm>

#include "foundation/function_key_options.h"
#include "foundation/game_state_reset.h"
#include "gamedata/basic_settings.h"
#include "gamedata/game_data_version.h"
#include "gamedata/map_view.h"
#include "gamedata/screen_size.h"

Game_ScreenSound LiveScreenSound;
std::unordered_map<std::string, std::string> TextDictionary;

Game_ScreenSound::Game_ScreenSound() { SetDefaults(); }

void Game_ScreenSound::SetDefaults() {
  const int s = std::max(ScreenScale, 1);
  const int w = ScreenWidth / s;
  messageFontSize = w < 640 ? 12 : w < 800 ? 22 : 28;
  const int8_t* layout = GameBasicSettings.byteFields.size() > 35 ? GameBasicSettings.byteFields[35] : nullptr;
  // Sets the window layout values (5, 6, 40, 41), 23 and the choice values 26 and 27.
  systemSlots.SetLayoutDefaults(ScreenWidth, ScreenHeight, s, ChipSize, layout ? *layout : 0,
                                GameDataVersion);
  SystemSlots& v = systemSlots;
  v.value[28] = 0;
  v.value[100] = v.value[101] = v.value[102] = 100;
  v.value[49] = 0;
  QualityMode = std::clamp(FunctionKeySettings.FrameSkip, 0, 2);
  QualityFactor = QualityMode == 0 ? 1.0f : QualityMode == 1 ? 0.5f : 0.25f;
  v.value[123] = 0;
  v.value[125] = 5;
  v.value[122] = 0;
  v.value[129] = v.value[130] = 100;
  SavedLanguage = -1;
  SpareText4.clear();
  v.value[146] = 1;
}

namespace {
const GameStateRegistrar kScreenAndSoundReset{"screen and sound", [] {
  LiveScreenSound = Game_ScreenSound{};
  TextDictionary.clear();
}};
}  // namespace
