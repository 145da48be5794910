// The sound manager's state that the system values change directly: the BGM and
// the BGS channels' handles, pans, volume transitions and speeds. Update moves each
// volume from its start to its target over the transition length. Playing and
// loading come with the sound subsystem.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

struct SoundManager {
  int32_t currentBgmHandle = 0;     // 0: none (or a MIDI BGM)
  int32_t bgmPan = 0;               // -255..255
  int32_t bgmPreviousPan = 0;
  int32_t bgmFadeFramesLeft = -1;   // -1: no transition running
  int32_t bgmFadeFramesTotal = -1;
  int32_t bgmFadeInStartVolume = 0;
  int32_t bgmPreviousVolume = 0;
  int32_t bgmTargetVolume = 100;    // percent, master volume applied
  int32_t bgmTempo = 100;           // percent of the base frequency
  uint8_t currentBgmIsMidi = 0;
  int32_t midiTempo = 0;            // -1 once a tempo has been given by percent

  std::unordered_map<int32_t, int32_t> baseFrequency;  // handle -> Hz right after loading

  // Per BGS channel.
  std::map<int32_t, int32_t> bgsHandle;
  std::map<int32_t, int32_t> bgsPan;
  std::map<int32_t, int32_t> bgsPreviousPan;
  std::map<int32_t, int32_t> bgsFadeFramesLeft{{0, -1}};
  std::map<int32_t, int32_t> bgsFadeFramesTotal{{0, -1}};
  std::map<int32_t, int32_t> bgsFadeInStartVolume;
  std::map<int32_t, int32_t> bgsPreviousVolume;
  std::map<int32_t, int32_t> bgsTargetVolume{{0, 100}};
  std::map<int32_t, int32_t> bgsTempo{{0, 100}};

  // Applies a pan or a frequency to a playing sound handle, and the MIDI player's
  // master tempo. Recorded here until the sound kit is attached.
  std::unordered_map<int32_t, int32_t> appliedPan;        // handle -> pan
  std::unordered_map<int32_t, int32_t> appliedFrequency;  // handle -> Hz
  float midiMasterTempo = 1.0f;
  void SetHandlePan(int32_t handle, int32_t pan);
  void SetHandleFrequency(int32_t handle, int32_t hz);
  int SetMidiMasterTempo(float tempo);   // 15 while no MIDI library is present
  int32_t BaseFrequency(int32_t handle) const;  // 44100 when the handle's base is unknown

  void Reset();
};

extern SoundManager LiveSoundManager;
