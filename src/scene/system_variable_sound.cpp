// The sound: BGM and BGS volumes (in percent of their bases), speeds and pans, and the
// BGS channel that the BGS numbers act on. They act on the live sound manager.
#include <algorithm>
#include <cstdint>
#include <map>

#include "gamedata/system_slots.h"
#include "scene/system_variable_families.h"
#include "sound_input/sound_manager.h"

namespace {

using system_variables::Clamp;
using system_variables::IsLive;
using system_variables::MapValue;
using system_variables::Percent;
using system_variables::SelectedChannel;

// A channel's volume-transition counter; a channel that never had one is idle (-1).
int32_t& FadeCounter(std::map<int32_t, int32_t>& counters, int32_t channel) {
  // A channel seen for the first time is added with -1, so the returned reference always points
  // into the map.
  return counters.try_emplace(channel, -1).first->second;
}

// BGM volume in percent of the BGM volume base (100); BGS volume likewise of 101, for
// the selected channel. Both change over three frames when no change is running.
void WriteBgmVolume(int32_t v) {
  // Acts on the live sound manager whatever the target. A change already running keeps its
  // remaining frames and only gets a new target; an idle one starts a 3-frame change.
  SoundManager& sm = LiveSoundManager;
  if (sm.bgmFadeFramesLeft < 0) sm.bgmFadeFramesLeft = sm.bgmFadeFramesTotal = 3;
  sm.bgmFadeInStartVolume = sm.bgmTargetVolume;
  sm.bgmPreviousVolume = sm.bgmTargetVolume;
  // The target is the written percent of the base: 80 with a base of 50 gives 40. The raw 80 is
  // kept in slot 95 and in lastBgmVolume so a later base write can recompute.
  sm.bgmTargetVolume = Percent(v, LiveSystemSlots.value[100]);
  LiveSystemSlots.value[95] = v;
  LiveSoundManager.lastBgmVolume = v;
}

void WriteBgsVolume(int32_t v) {
  SoundManager& sm = LiveSoundManager;
  // Channel comes from live slot 99; a channel unknown to the manager starts from a target of 0.
  int c = SelectedChannel();
  int32_t& left = FadeCounter(sm.bgsFadeFramesLeft, c);
  if (left < 0) {
    left = 3;
    sm.bgsFadeFramesTotal[c] = 3;
  }
  int32_t target = MapValue(sm.bgsTargetVolume, c);
  sm.bgsFadeInStartVolume[c] = target;
  sm.bgsPreviousVolume[c] = target;
  sm.bgsTargetVolume[c] = Percent(v, LiveSystemSlots.value[101]);
  LiveSystemSlots.bgsVolumes[c] = v;
  LiveSoundManager.lastBgsVolumes[c] = v;
}

// On the live game the volume is recomputed at once: the current percent times the new base, with
// an idle change given 0 frames left out of 1. The slot keeps the base, floored at 0.
void WriteBgmVolumeBase(const SystemValueTarget& t, int32_t v) {
  if (IsLive(t)) {
    SoundManager& sm = LiveSoundManager;
    if (sm.bgmFadeFramesLeft < 0) {
      sm.bgmFadeFramesLeft = 0;
      sm.bgmFadeFramesTotal = 1;
    }
    sm.bgmFadeInStartVolume = sm.bgmTargetVolume;
    sm.bgmTargetVolume = Percent(LiveSoundManager.lastBgmVolume, v);
  }
  t.slots.value[100] = std::max(v, 0);
}

void WriteBgsVolumeBase(const SystemValueTarget& t, int32_t v) {
  if (IsLive(t)) {
    SoundManager& sm = LiveSoundManager;
    // Walks the channels listed in bgsNumbers. Each gets the same recomputation as the BGM base,
    // from its own last percent.
    for (const auto& [c, number] : t.slots.bgsNumbers) {
      (void)number;
      int32_t& left = FadeCounter(sm.bgsFadeFramesLeft, c);
      if (left < 0) {
        left = 0;
        sm.bgsFadeFramesTotal[c] = 1;
      }
      sm.bgsFadeInStartVolume[c] = MapValue(sm.bgsTargetVolume, c);
      sm.bgsTargetVolume[c] = Percent(MapValue(LiveSoundManager.lastBgsVolumes, c), v);
    }
  }
  t.slots.value[101] = std::max(v, 0);
}

// The speed is in percent. MIDI takes it as a factor (150 gives 1.5); other music sets the handle
// to that percent of its base frequency (44100 at 150 gives 66150).
void WriteBgmSpeed(int32_t v) {
  SoundManager& sm = LiveSoundManager;
  sm.bgmTempo = v;
  if (sm.currentBgmIsMidi != 0) {
    sm.midiTempo = -1;
    sm.SetMidiMasterTempo(static_cast<float>(v * 0.01));
  } else {
    sm.SetHandleFrequency(sm.currentBgmHandle, Percent(sm.BaseFrequency(sm.currentBgmHandle), v));
  }
}

void WriteBgsSpeed(int32_t v) {
  SoundManager& sm = LiveSoundManager;
  int c = SelectedChannel();
  int32_t handle = MapValue(sm.bgsHandle, c);
  // A channel with no handle ignores the write; its stored tempo is left as it was.
  if (handle == 0) return;
  sm.bgsTempo[c] = v;
  sm.SetHandleFrequency(handle, Percent(sm.BaseFrequency(handle), v));
}

void WritePan(const SystemValueTarget& t, int n, int32_t v) {
  SoundManager& sm = LiveSoundManager;
  // 300 becomes 255 and -400 becomes -255.
  int32_t pan = Clamp(v, -255, 255);
  if (n == 93) {
    sm.bgmPan = sm.bgmPreviousPan = pan;
    t.slots.value[93] = pan;
    sm.SetHandlePan(sm.currentBgmHandle, pan);
    return;
  }
  int c = SelectedChannel();
  sm.bgsPan[c] = sm.bgsPreviousPan[c] = pan;
  // The pan is stored in the target's slots, but 94 reads the live slots.
  t.slots.bgsPans[c] = pan;
  sm.SetHandlePan(MapValue(sm.bgsHandle, c), pan);
}

void Write(const SystemValueTarget& t, int n, int32_t v) {
  switch (n) {
    case 93: case 94: WritePan(t, n, v); return;
    case 95: WriteBgmVolume(v); return;
    case 96: WriteBgmSpeed(v); return;
    case 97: WriteBgsVolume(v); return;
    case 98: WriteBgsSpeed(v); return;
    // The selected channel always lives in the live slots; a negative value becomes 0.
    case 99: LiveSystemSlots.value[99] = std::max(v, 0); return;
    case 100: WriteBgmVolumeBase(t, v); return;
    case 101: WriteBgsVolumeBase(t, v); return;
    default: return;
  }
}

// Only the bases 100 and 101 read from the target; every other sound number reads live state.
int32_t Read(const SystemValueTarget& t, int n) {
  const SystemSlots& live = LiveSystemSlots;
  switch (n) {
    case 94: return MapValue(live.bgsPans, SelectedChannel());
    case 96: return LiveSoundManager.bgmTempo;
    case 97: return MapValue(live.bgsVolumes, SelectedChannel());
    case 98: return MapValue(LiveSoundManager.bgsTempo, SelectedChannel());
    case 100: case 101: return t.slots.value[static_cast<size_t>(n)];
    default: return live.value[static_cast<size_t>(n)];  // 93, 95, 99
  }
}

}  // namespace

const SystemVariableFamily kSoundVariables{Read, Write};
