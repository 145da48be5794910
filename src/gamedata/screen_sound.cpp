// The screen-and-sound record's defaults, its kit handles and its reset.
#include "gamedata/screen_sound.h"

#include <algorithm>

#include "foundation/function_key_options.h"
#include "foundation/game_state_reset.h"
#include "gamedata/screen_size.h"
#include "platform/dx.h"

Game_ScreenSound LiveScreenSound;
std::unordered_map<std::string, std::string> TextDictionary;

ScreenCaptureHandles::~ScreenCaptureHandles() {
  // Only the soft images are ours to delete; the kit drops its images when it closes.
  if (!DxIsInitialized()) return;
  if (MapCaptureSoftImage != -1) DxDeleteSoftImage(MapCaptureSoftImage);
  if (ScreenCaptureSoftImage != -1) DxDeleteSoftImage(ScreenCaptureSoftImage);
}

Game_ScreenSound::Game_ScreenSound() { SetDefaults(); }

void Game_ScreenSound::SetDefaults() {
  const int s = std::max(ScreenScale, 1);
  const int w = ScreenWidth / s;
  messageFontSize = w < 640 ? 12 : w < 800 ? 22 : 28;
  QualityMode = std::clamp(FunctionKeySettings.FrameSkip, 0, 2);
  QualityFactor = QualityMode == 0 ? 1.0f : QualityMode == 1 ? 0.5f : 0.25f;
  EffectMode = EffectValue1 = EffectValue2 = 0;
  for (auto& channel : EffectChannels) channel.fill(0);
  SavedLanguage = -1;
  SpareText4.clear();
  for (std::string& name : FontNames) name.clear();
}

void Game_ScreenSound::EnsureScreenGraph() {
  if (captures.ScreenGraph == -1 && DxIsInitialized())
    captures.ScreenGraph = DxCreateRenderTarget(ScreenWidth, ScreenHeight, 0);
}

namespace {
const GameStateRegistrar kScreenAndSoundReset{"screen and sound", [] {
  LiveScreenSound = Game_ScreenSound{};
  TextDictionary.clear();
}};
}  // namespace
