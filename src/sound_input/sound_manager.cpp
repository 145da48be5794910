#include "sound_input/sound_manager.h"
#include "foundation/game_state_reset.h"

SoundManager LiveSoundManager;

void SoundManager::SetHandlePan(int32_t handle, int32_t pan) {
  if (handle <= 0) return;
  appliedPan[handle] = pan;
}

void SoundManager::SetHandleFrequency(int32_t handle, int32_t hz) {
  if (handle <= 0) return;
  appliedFrequency[handle] = hz;
}

int SoundManager::SetMidiMasterTempo(float tempo) {
  midiMasterTempo = tempo;
  return 15;
}

int32_t SoundManager::BaseFrequency(int32_t handle) const {
  auto it = baseFrequency.find(handle);
  return it == baseFrequency.end() ? 44100 : it->second;
}

void SoundManager::Reset() { *this = SoundManager(); }

namespace {
const GameStateRegistrar kSoundReset{"sound", [] {
  LiveSoundManager.Reset();
}};
}  // namespace
