/*
 * Only F5 acts so far: when basic-settings byte 23 is nonzero, the quality mode steps and the text
 * resources are made again.
 */
#include "display/function_keys.h"

#include "foundation/frame_counters.h"
#include "foundation/function_key_options.h"
#include "gamedata/system_links.h"
#include "sound_input/input.h"
#include "text/game_fonts.h"

namespace {

constexpr int kQualityKeyAllowedByte = 23;
constexpr int kQualityModes = 3;

void StepQuality() {
  // FrameSkip holds the current mode, so mode 2 wraps to 0.
  SetQualityMode((FunctionKeySettings.FrameSkip + 1) % kQualityModes);
  ReloadTextResources();
}

}  // namespace

void ApplyFunctionKeys(bool) {
  if (InputState.F5Pressed && SystemBasicByte(kQualityKeyAllowedByte) != 0) StepQuality();
}
