// Playing, stopping and fading: SoundManager::Play, StopSe and the per-frame Update.
#include <algorithm>

#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/system_slots.h"
#include "platform/dx_sound.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/ggs4.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"

namespace {

// A field of 0 counts as 100, so an entry with volume 0 or tempo 0 plays at 100 percent.
int32_t Or100(int32_t v) { return v == 0 ? 100 : v; }
// 0 when no game data version is set, which puts the game in the 210-or-older branches below.
int32_t GameVersion() { return GameBasicSettings.GameDataVersion ? *GameBasicSettings.GameDataVersion : 0; }
SystemSlots& Slots() { return LiveSystemSlots; }
// What plays is recorded in the live music record, which saves it.
PlayingMusic& Rec() { return LiveSoundManager.music; }
// System slot 100 holds the master volume of BGM, 101 that of BGS and 102 that of SE.
int32_t MasterVolume(int kind) { return Slots().value[size_t(100 + kind)]; }
// Returns a reference to the key's value, inserting start only when the key is missing; a value
// already there is kept.
int32_t& At(std::map<int32_t, int32_t>& m, int32_t key, int32_t start = 0) { return m.try_emplace(key, start).first->second; }

// Converts a volume curve value to a MIDI master level, truncating toward zero. For game version
// 210 or lower, non-positive levels are halved (-127 gives -63). Otherwise levels below -110 move
// halfway back toward -110: -127 gives -127 - (-17 / 2) = -127 + 8 = -119.
int MidiLevel(double raw) {
  int level = int(raw);
  if (GameVersion() <= 210) {
    if (level <= 0) level /= 2;
  } else if (level < -110) {
    level -= (level + 110) / 2;
  }
  return level;
}

// A negative fade counts as 0, so the transition always lasts at least one frame.
int32_t FadeFrames(int fade) { return std::max(fade, 0) + 1; }

// A nonzero field 3 wins: it sets the loop start in milliseconds and clears the loop end.
// Otherwise the Ogg loop tags recorded for the handle, in samples, are used, with end 0 when no
// end was read. Without either, the loop starts at 0 ms.
void ApplyLoopPoint(SoundManager& sm, int32_t handle, int32_t field3) {
  if (field3 != 0) {
    DxSetSoundLoopStartMs(handle, field3);
    DxSetSoundLoopEndSamples(handle, 0);
  } else if (auto it = sm.loopStart.find(handle); it != sm.loopStart.end() && it->second != 0) {
    DxSetSoundLoopStartSamples(handle, it->second);
    auto end = sm.loopEnd.find(handle);
    DxSetSoundLoopEndSamples(handle, end == sm.loopEnd.end() ? 0 : end->second);
  } else {
    DxSetSoundLoopStartMs(handle, 0);
  }
}

// Tracks whether midi.Pause was called, so that Play and Update pause or restart the MIDI player
// only once.
bool MidiPaused = false;

// A deleted sound leaves the cache of files loaded by name, so that the next play of the file
// loads it again instead of finding a dead handle.
void ForgetLoadedByName(std::unordered_map<std::string, int32_t>& cache, int32_t handle) {
  // Removes every key that maps to the handle, since several names can share one loaded sound.
  std::erase_if(cache, [handle](const auto& entry) { return entry.second == handle; });
}

}  // namespace

// Starts, re-aims or stops a sound. For BGM and BGS it sets up a transition of FadeFrames(fade)
// frames that Update carries out. For SE it queues an entry whose delay is the fade value.
void SoundManager::Play(int kind, int number, int fade, int startMs, int channel, int pan) {
  int mode = GameIni.SEandBGM;
  // Mode 1 allows only SE, 2 only BGM and BGS, 3 all. A disallowed BGM or BGS still records its
  // number, so the record and system values show what would play.
  bool allowed = kind == kSoundSe ? (mode == 1 || mode == 3) : (mode == 2 || mode == 3);
  if (!allowed) {
    if (kind == kSoundBgm && number > -2) Rec().BgmNumber = number;
    if (kind == kSoundBgs && number > -2) Slots().bgsNumbers[channel] = std::max(number, -1);
    return;
  }
  // 65535 is taken as a stop, the same as -1.
  if (number == 65535) number = -1;
  // The sound lists are scanned once, on the first play.
  if (!listsScanned) ScanSoundLists();
  Ggs4& midi = Ggs4::Instance();

  if (kind == kSoundBgm) {
    // The same BGM again is not restarted. It only seeks when startMs is given, refreshes the last
    // volume and moves the pan. With fade above 0, Update slides the pan from bgmPreviousPan to
    // bgmPan.
    if (number == Rec().BgmNumber) {
      if (number >= 0 && startMs != 0) {
        if (currentBgmIsMidi) {
          midi.Stop();
          midi.Play(midiListId, startMs, 0);
        } else {
          DxSetSoundPositionMs(currentBgmHandle, startMs);
        }
      }
      if (number >= 0) lastBgmVolume = Or100(EntryInt(kind, number, 1));
      bgmPreviousPan = bgmPan;
      bgmPan = pan;
      if (fade <= 0) SetHandlePan(currentBgmHandle, pan);
      return;
    }
    // operator[] inserts 0 for a number that has not been loaded yet.
    int32_t newHandle = number >= 0 ? handleByNumber[kind][number] : 0;
    // An older BGM still fading out is silenced and dropped now, since previousBgmHandle is about
    // to be overwritten. The one handle that survives is the one about to play again.
    if (previousBgmHandle != 0 && previousBgmHandle != newHandle) {
      DxSetSoundVolume(previousBgmHandle, 0);
      DropHandle(kSoundBgm, previousBgmHandle);
    }
    if (previousBgmWasMidi && !currentBgmIsMidi) midi.Stop();
    // The current BGM becomes the previous one, so Update fades it out while the new one fades in.
    previousBgmWasMidi = currentBgmIsMidi;
    previousBgmHandle = currentBgmHandle;
    if (number == -1) {
      currentBgmIsMidi = 0;
      bgmPreviousVolume = bgmTargetVolume;
      bgmTargetVolume = 0;
      // With no fade, the stopped number's sound is deleted at once, and its number and name
      // entries are cleared so that the next Load reloads the file.
      if (fade == 0) {
        if (Rec().BgmNumber >= 0 && Rec().BgmNumber < GameRuntimeSettings.bgmListCount) {
          int32_t played = handleByNumber[kind][Rec().BgmNumber];
          if (played != 0) {
            DxDeleteSound(played);
            ForgetLoadedByName(nameCache[0], played);
          }
          // The previous handle was just deleted, so Update must not touch it.
          if (played == previousBgmHandle) previousBgmHandle = 0;
          baseFrequency[played] = 0;
          handleByNumber[kind][Rec().BgmNumber] = 0;
        }
      }
      Rec().BgmNumber = -1;
      currentBgmHandle = 0;
      // A fade of 0 still gives one frame: T = 1.
      bgmFadeFramesLeft = bgmFadeFramesTotal = FadeFrames(fade);
      bgmFadeInStartVolume = 0;
      Slots().bgmFileName.clear();
      return;
    }
    Rec().BgmNumber = number;
    // Numbers below -1 are recorded but nothing plays.
    if (number < 0) return;
    if (size_t(number) < midiFlags.size() && midiFlags[size_t(number)] == 1) {
      if (!MidiAvailable) return;
      currentBgmIsMidi = 1;
      currentBgmHandle = 0;
      bgmPreviousVolume = bgmTargetVolume;
      // The MIDI player starts at the lowest level, and Update raises it over the fade.
      midi.SetMasterVolume(-127);
      bgmTempo = Or100(EntryInt(kind, number, 2));
      // Tempo percent becomes a factor: 150 gives 1.5.
      midi.SetMasterTempo(float(bgmTempo * 0.01));
      int32_t v = Or100(EntryInt(kind, number, 1));
      // The target combines the entry's volume with the master volume: field 80 and master 50 give
      // 40.
      bgmTargetVolume = v * MasterVolume(kind) / 100;
      lastBgmVolume = v;
      bgmFadeInStartVolume = 0;
      bgmFadeFramesLeft = bgmFadeFramesTotal = FadeFrames(fade);
      midiListId = number + 1;
      // Field 3 is the MIDI key shift, clamped to -24..24.
      midi.Play(midiListId, startMs, std::clamp(EntryInt(kind, number, 3), -24, 24));
      // A zero target pauses the MIDI player at once instead of playing silently.
      if (bgmTargetVolume != 0) {
        MidiPaused = false;
      } else {
        midi.Pause();
        MidiPaused = true;
      }
      Slots().bgmFileName = EntryName(kind, number);
      Slots().value[SystemSlots::kBgmVolume] = Or100(EntryInt(kind, number, 1));
      Rec().BgmFrequency = bgmTempo;
      Rec().BgmField3 = 0;
      Slots().value[SystemSlots::kBgmPan] = 0;
      return;
    }
    currentBgmIsMidi = 0;
    if (previousBgmHandle != 0) DropHandle(kSoundBgs, previousBgmHandle);
    // When loading fails, the number stays recorded and its fields still reach the system values
    // and the record.
    if (!Load(kind, number)) {
      bgmFadeFramesLeft = bgmFadeFramesTotal = FadeFrames(fade);
      bgmTargetVolume = EntryInt(kind, number, 1);
      Slots().value[SystemSlots::kBgmVolume] = bgmTargetVolume;
      Rec().BgmFrequency = bgmTempo;
      Rec().BgmField3 = EntryInt(kind, number, 3);
      Slots().value[SystemSlots::kBgmPan] = pan;
      return;
    }
    int32_t h = handleByNumber[kind][number];
    // A number that loads but yields no handle ends as silence, with no fade set up.
    if (h == 0) {
      Rec().BgmNumber = -1;
      bgmPreviousVolume = bgmTargetVolume;
      bgmTargetVolume = 0;
      currentBgmHandle = 0;
      bgmFadeInStartVolume = 0;
      lastBgmVolume = 0;
      Slots().bgmFileName.clear();
      return;
    }
    currentBgmHandle = h;
    bgmPreviousVolume = bgmTargetVolume;
    int32_t v = Or100(EntryInt(kind, number, 1));
    bgmTargetVolume = v * MasterVolume(kind) / 100;
    lastBgmVolume = v;
    bgmFadeInStartVolume = 0;
    bgmFadeFramesLeft = bgmFadeFramesTotal = FadeFrames(fade);
    int32_t field3 = EntryInt(kind, number, 3);
    ApplyLoopPoint(*this, h, field3);
    int32_t field2 = EntryInt(kind, number, 2);
    // The frequency is base × tempo / 100, computed in 64 bits: 44100 Hz at 120 gives 52920.
    if (field2 > 0) {
      bgmTempo = field2;
      SetHandleFrequency(h, int32_t(int64_t(BaseFrequency(h)) * field2 / 100));
    } else {
      bgmTempo = 100;
      DxSetSoundFrequency(h, -1);
    }
    // A new handle starts muted and Update raises it. The same handle as the fading one keeps its
    // volume and is not restarted from the top.
    if (previousBgmHandle != h) DxSetSoundVolume(h, 0);
    if (startMs >= 1) {
      DxSetSoundPositionMs(h, startMs);
      DxPlaySound(h, 1, 0);
    } else if (previousBgmHandle != h) {
      DxPlaySound(h, 1, 1);
    }
    bgmPreviousPan = bgmPan;
    bgmPan = pan;
    // With a fade, the pan is reached by Update's interpolation instead.
    if (fade <= 0) SetHandlePan(h, pan);
    Slots().bgmFileName = EntryName(kind, number);
    Slots().value[SystemSlots::kBgmVolume] = Or100(EntryInt(kind, number, 1));
    Rec().BgmFrequency = bgmTempo;
    Rec().BgmField3 = field3;
    Slots().value[SystemSlots::kBgmPan] = pan;
    return;
  }

  // BGS works per channel, with the same fade scheme as BGM kept in per-channel maps.
  if (kind == kSoundBgs) {
    auto numberIt = Slots().bgsNumbers.find(channel);
    int32_t playing = numberIt == Slots().bgsNumbers.end() ? -1 : numberIt->second;
    // The same number on a channel only seeks, refreshes the last volume and moves the pan. When
    // the channel is already stopped (-1), it also resets the frequency.
    if (channel >= 0 && number == playing) {
      int32_t h = At(bgsHandle, channel);
      if (number >= 0 && startMs != 0) DxSetSoundPositionMs(h, startMs);
      // The channel's own BGS volume, not the BGM's.
      if (number >= 0) lastBgsVolumes[channel] = Or100(EntryInt(kind, number, 1));
      if (number == -1) DxSetSoundFrequency(h, -1);
      At(bgsPreviousPan, channel) = At(bgsPan, channel);
      bgsPan[channel] = pan;
      if (fade <= 0) SetHandlePan(h, pan);
      return;
    }
    if (number >= 0) {
      // The older handle still fading out on this channel is dropped, unless it is the new
      // number's own handle.
      int32_t previous = At(bgsPreviousHandle, channel);
      if (previous != 0 && handleByNumber[kind][number] != previous) {
        DxSetSoundVolume(previous, 0);
        bgsPreviousHandle[channel] = 0;
        DropHandle(kSoundBgs, previous);
      }
      bgsPreviousHandle[channel] = At(bgsHandle, channel);
      if (!Load(kind, number)) {
        bgsFadeFramesLeft[channel] = bgsFadeFramesTotal[channel] = FadeFrames(fade);
        bgsTargetVolume[channel] = Or100(EntryInt(kind, number, 1));
        Slots().bgsVolumes[channel] = bgsTargetVolume[channel];
        Rec().BgsFrequencies[channel] = At(bgsTempo, channel, 100);
        Rec().BgsField3[channel] = EntryInt(kind, number, 3);
        Slots().bgsPans[channel] = pan;
        return;
      }
      int32_t h = handleByNumber[kind][number];
      // A number with no handle marks the channel stopped and fades the old sound out.
      if (h == 0) {
        Slots().bgsNumbers[channel] = -1;
        bgsPreviousVolume[channel] = At(bgsTargetVolume, channel, 100);
        bgsTargetVolume[channel] = 0;
        bgsHandle[channel] = 0;
        bgsFadeFramesLeft[channel] = bgsFadeFramesTotal[channel] = FadeFrames(fade);
        bgsFadeInStartVolume[channel] = 0;
        lastBgsVolumes[channel] = At(Slots().bgsVolumes, channel);
        Slots().bgsFileNames[channel].clear();
        return;
      }
      Slots().bgsNumbers[channel] = number;
      bgsHandle[channel] = h;
      bgsPreviousVolume[channel] = At(bgsTargetVolume, channel, 100);
      int32_t v = Or100(EntryInt(kind, number, 1));
      // A started BGS never targets 0: field 1 with master 50 gives 0, raised to 1.
      bgsTargetVolume[channel] = std::max(1, v * MasterVolume(kind) / 100);
      bgsFadeInStartVolume[channel] = 0;
      bgsFadeFramesLeft[channel] = bgsFadeFramesTotal[channel] = FadeFrames(fade);
      lastBgsVolumes[channel] = v;
      int32_t field3 = EntryInt(kind, number, 3);
      ApplyLoopPoint(*this, h, field3);
      int32_t field2 = EntryInt(kind, number, 2);
      if (field2 != 0) {
        bgsTempo[channel] = field2;
        SetHandleFrequency(h, int32_t(int64_t(BaseFrequency(h)) * field2 / 100));
      } else {
        bgsTempo[channel] = 100;
        DxSetSoundFrequency(h, -1);
      }
      if (startMs >= 1) {
        DxSetSoundPositionMs(h, startMs);
        DxPlaySound(h, 1, 0);
      } else {
        DxPlaySound(h, 1, 1);
      }
      // The sound starts at volume 0 for Update to fade in. Both pan ends are set equal, so no pan
      // slide follows.
      DxSetSoundVolume(h, 0);
      bgsPreviousPan[channel] = bgsPan[channel] = pan;
      SetHandlePan(h, pan);
      Slots().bgsFileNames[channel] = EntryName(kind, number);
      Slots().bgsVolumes[channel] = bgsTargetVolume[channel];
      Rec().BgsFrequencies[channel] = bgsTempo[channel];
      Rec().BgsField3[channel] = field3;
      Slots().bgsPans[channel] = pan;
      return;
    }
    // A stop: one channel, or every channel for -1.
    std::vector<int32_t> channels;
    // -1 stops every channel listed in the system values.
    if (channel == -1) {
      for (const auto& [c, n] : Slots().bgsNumbers) channels.push_back(c);
    } else {
      channels.push_back(channel);
    }
    // First, any sound already fading out is dropped, and each current sound becomes the one that
    // fades to 0.
    for (int32_t c : channels) {
      int32_t previous = At(bgsPreviousHandle, c);
      if (previous != 0) {
        DxSetSoundVolume(previous, 0);
        bgsPreviousHandle[c] = 0;
        DropHandle(kSoundBgs, previous);
      }
      bgsPreviousHandle[c] = At(bgsHandle, c);
      bgsPreviousVolume[c] = At(bgsTargetVolume, c, 100);
      bgsTargetVolume[c] = 0;
    }
    for (int32_t c : channels) {
      int32_t played = bgsHandle[c];
      // With no fade, the channel's sound is deleted now and its number entry is cleared so the
      // file reloads next time.
      if (fade == 0 && played != 0) {
        auto n = Slots().bgsNumbers.find(c);
        if (n != Slots().bgsNumbers.end() && n->second >= 0) handleByNumber[kind][n->second] = 0;
        DxDeleteSound(played);
        ForgetLoadedByName(nameCache[0], played);
        bgsPreviousHandle[c] = 0;
        played = 0;
      }
      // Channel 0 stays listed with -1; other channels leave the list.
      if (c == 0) {
        Slots().bgsNumbers[0] = -1;
      } else {
        Slots().bgsNumbers.erase(c);
      }
      bgsHandle[c] = 0;
      bgsFadeFramesLeft[c] = bgsFadeFramesTotal[c] = FadeFrames(fade);
      bgsFadeInStartVolume[c] = 0;
      Slots().bgsFileNames[c].clear();
      // One channel stops at once; every channel fades out together.
      if (channel != -1 && played != 0) {
        bgsPreviousHandle[c] = 0;
        DxStopSound(played);
        DropHandle(kSoundBgs, played);
      }
    }
    return;
  }

  // Sound effects.
  if (number <= -1) {
    // With a fade, the stop waits that many frames as a queue entry with handle -1.
    if (fade == 0) {
      StopSe(channel);
    } else {
      seQueue.push_back(SeQueueEntry{-1, fade, -1, channel, pan});
    }
    return;
  }
  int32_t master = MasterVolume(kind);
  // With the SE master volume at 0 or below, no SE plays.
  if (master <= 0) return;
  Load(kind, number);
  int32_t loaded = handleByNumber[kind][number];
  if (loaded == 0) return;
  // Channel 0 plays the loaded sound itself; other channels play a copy, so the same SE can
  // overlap.
  int32_t h = channel == 0 ? loaded : DxDuplicateSound(loaded);
  if (h <= 0) return;
  seQueue.push_back(SeQueueEntry{h, fade, EntryInt(kind, number, 3), channel, pan});
  int32_t v = EntryInt(kind, number, 1);
  // Field 80 at master 50 gives 40, and times volumeFactor 2.5 that is 100 on the kit's 0..255
  // scale. A field of 0 takes the master volume.
  int32_t volume = v != 0 ? std::max(1, v * master / 100) : master;
  DxSetSoundVolume(h, int32_t(volume * volumeFactor));
  int32_t field2 = EntryInt(kind, number, 2);
  // The frequency is based on the loaded sound's handle, including for a copy.
  DxSetSoundFrequency(h, field2 != 0 ? int32_t(int64_t(BaseFrequency(loaded)) * field2 / 100) : -1);
}

// Removes the queue entries of one channel, or all for -1. Copies are deleted, but loaded sounds
// are only stopped. For channel 0 or -1 it also stops every loaded SE number within the database's
// SE count, and every orphaned SE.
void SoundManager::StopSe(int channel) {
  // The index only advances past kept entries, since erase shifts the rest down.
  for (size_t i = 0; i < seQueue.size();) {
    const SeQueueEntry& e = seQueue[i];
    if (channel != -1 && e.channel != channel) {
      ++i;
      continue;
    }
    if (e.handle > 0) {
      DxStopSound(e.handle);
      if (e.channel != 0) DxDeleteSound(e.handle);
    }
    seQueue.erase(seQueue.begin() + long(i));
  }
  if (channel != 0 && channel != -1) return;
  // The SE list is database type 3 (kind 2 + 1).
  int count = SystemDatabase.DataCount(3);
  for (const auto& [number, h] : handleByNumber[kSoundSe])
    if (number < count && h != 0) DxStopSound(h);
  for (int32_t h : orphanedSe)
    if (DxIsSoundPlaying(h) != 0) DxStopSound(h);
  orphanedSe.clear();
}

void SoundManager::ReleaseSeLists() {
  std::vector<int32_t> loaded;  // loaded sounds, each released once below
  for (const SeQueueEntry& e : seQueue) {
    if (e.handle <= 0) continue;  // a delayed stop holds no sound
    DxStopSound(e.handle);
    if (e.channel != 0) {
      DxDeleteSound(e.handle);  // a copy is its entry's own
    } else {
      loaded.push_back(e.handle);
    }
  }
  seQueue.clear();
  for (int32_t h : orphanedSe) {
    DxStopSound(h);
    loaded.push_back(h);
  }
  orphanedSe.clear();
  for (int32_t h : loaded) {
    // Every number and file name that holds the sound lets it go.
    for (auto& [number, held] : handleByNumber[kSoundSe])
      if (held == h) held = 0;
    ForgetLoadedByName(nameCache[1], h);
    baseFrequency.erase(h);
    // A loaded sound listed by several entries appears more than once here; the handle check skips
    // the repeats once it has been deleted.
    if (DxIsSoundHandle(h)) DxDeleteSound(h);
  }
}

void SoundManager::Update(int frameStep) {
  // Version above 210 maps 100 percent to 250 on the kit's scale; otherwise percent is used as is.
  volumeFactor = GameVersion() > 210 ? 2.5 : 1.0;
  Ggs4& midi = Ggs4::Instance();
  // The MIDI level falls from the previous volume by the elapsed share of 127. With previous 100,
  // T 10 and R 5: -12.7 - 63.5 = -76.2, passed through MidiLevel. At R 0 the player stops.
  auto fadeOutMidi = [&](int32_t left, int32_t total) {
    midi.SetMasterVolume(MidiLevel((bgmPreviousVolume - 110) * 1.27 - 127.0 * (total - left) / total));
    if (left == 0) midi.Stop();
  };
  if (bgmFadeFramesLeft != -1) {
    int32_t R = bgmFadeFramesLeft;
    int32_t T = std::max(bgmFadeFramesTotal, 1);
    // R counts down from T to 0: the weight of the old state.
    R = std::min(R, T);
    // After a stop, only the previous sound fades out.
    if (Rec().BgmNumber == -1) {
      if (previousBgmWasMidi) {
        fadeOutMidi(R, T);
      } else if (previousBgmHandle != 0) {
        DxSetSoundVolume(previousBgmHandle, int32_t(int32_t(double(R) / T * bgmPreviousVolume) * volumeFactor));
        if (R == 0) DxStopSound(previousBgmHandle);
      }
    } else {
      if (previousBgmWasMidi && !currentBgmIsMidi) {
        fadeOutMidi(R, T);
      } else if (!previousBgmWasMidi && !currentBgmIsMidi && previousBgmHandle == currentBgmHandle) {
        previousBgmHandle = 0;
      }
      if (previousBgmHandle != 0 && !previousBgmWasMidi)
        DxSetSoundVolume(previousBgmHandle, int32_t(int32_t(double(R) / T * bgmPreviousVolume) * volumeFactor));
      if (currentBgmIsMidi) {
        // The player pauses once the fade has ended with a zero target or zero master volume.
        if ((bgmTargetVolume == 0 || MasterVolume(kSoundBgm) == 0) && R == 0 && !MidiPaused) {
          midi.Pause();
          MidiPaused = true;
        } else {
          if (MidiPaused && bgmTargetVolume != 0) {
            MidiPaused = false;
            midi.Restart();
          }
          double v = double(T - R) / T * bgmTargetVolume + R * bgmFadeInStartVolume / T;
          midi.SetMasterVolume(MidiLevel((v - 110) * 1.27));
        }
      } else if (currentBgmHandle != 0) {
        // Volume is (T−R)/T × target plus R × start / T. With T 10, R 4, target 100 and start 0
        // that is 60. The pan slides the same way from the previous pan to the new one.
        double volume = int32_t(double(T - R) / T * bgmTargetVolume) + R * bgmFadeInStartVolume / T;
        DxSetSoundVolume(currentBgmHandle, int32_t(volume * volumeFactor));
        SetHandlePan(currentBgmHandle, int32_t(double(T - R) / T * bgmPan) + R * bgmPreviousPan / T);
      }
    }
    if (previousBgmHandle != 0 && R == 0) {
      DropHandle(kSoundBgm, previousBgmHandle);
      previousBgmHandle = 0;
    }
    // A fade of 0 takes two Updates. The first, with R 1, plays at the start volume; the second,
    // with R 0, applies the target and drops the old sound. Then -1 ends it.
    bgmFadeFramesLeft = R <= 0 ? -1 : std::max(0, R - frameStep);
  }

  // Each BGS channel repeats the BGM crossfade with its own maps. At R 0 the old sound is stopped
  // and dropped.
  for (auto& [c, current] : bgsHandle) {
    int32_t& left = At(bgsFadeFramesLeft, c, -1);
    if (left == -1) continue;
    int32_t T = std::max(At(bgsFadeFramesTotal, c, 1), 1);
    int32_t R = std::min(left, T);
    int32_t& previous = At(bgsPreviousHandle, c);
    // A channel whose old and new sound are the same handle does no crossfade.
    if (previous == current) previous = 0;
    if (previous != 0)
      DxSetSoundVolume(previous, int32_t(int32_t(double(R) / T * At(bgsPreviousVolume, c)) * volumeFactor));
    if (current != 0) {
      double volume = double(T - R) / T * At(bgsTargetVolume, c, 100) + double(R) * At(bgsFadeInStartVolume, c) / T;
      DxSetSoundVolume(current, int32_t(int32_t(volume) * volumeFactor));
      SetHandlePan(current, int32_t(double(T - R) / T * At(bgsPan, c) + double(R) * At(bgsPreviousPan, c) / T));
    }
    if (R == 0 && previous != 0) {
      int32_t dropping = previous;
      previous = 0;
      DxStopSound(dropping);
      DropHandle(kSoundBgs, dropping);
    }
    left = R <= 0 ? -1 : std::max(0, R - frameStep);
  }

  // Entries whose delay reached 0 start playing once with their pan. A finished sound is stopped
  // so that its handle's state is settled.
  for (size_t i = 0; i < seQueue.size(); ++i) {
    SeQueueEntry& e = seQueue[i];
    if (e.handle > 0 && DxIsSoundPlaying(e.handle) <= 0) DxStopSound(e.handle);
    if (e.delay == 0) {
      if (e.handle == -1) {
        int32_t channel = e.channel;
        e.delay = -1;
        // StopSe removes every entry of that channel, this one included, and can shift the queue,
        // so the loop ends here.
        StopSe(channel);
        break;
      }
      DxSetNextSoundPan(e.handle, e.pan);
      DxPlaySound(e.handle, 0, 1);
    }
  }
  // A delay counts down to 0, and the next pass turns it to -1: started. Delay 2 plays on the
  // third Update. Started entries whose sound has ended are removed, and copies are deleted.
  for (size_t i = 0; i < seQueue.size();) {
    SeQueueEntry& e = seQueue[i];
    if (e.delay < 0 && (e.handle <= 0 || DxIsSoundPlaying(e.handle) <= 0)) {
      int32_t h = e.handle;
      // Every copy is deleted once it has played: route SEs (channel -1) included.
      if (e.channel != 0 && h > 0) {
        DxStopSound(h);
        DxDeleteSound(h);
      }
      seQueue.erase(seQueue.begin() + long(i));
      // The handle is dropped after its entry is gone from the queue.
      if (h > 0) DropHandle(kSoundSe, h);
      continue;
    }
    e.delay = e.delay > 0 ? std::max(0, e.delay - frameStep) : -1;
    ++i;
  }
}

void SoundManager::TakeByNameVolume(int kind, int channel) {
  const int32_t v = lastByNameVolume;
  if (kind == kSoundBgm) {
    lastBgmVolume = v;
    Slots().value[SystemSlots::kBgmVolume] = v;
    bgmTargetVolume = v * MasterVolume(kind) / 100;
    // Total 1 with 0 left makes the next Update apply the target at full weight and end the
    // transition. Volume 80 at master 50 gives a target of 40.
    bgmFadeFramesTotal = 1;
    bgmFadeFramesLeft = 0;
  } else if (kind == kSoundBgs) {
    lastBgsVolumes[channel] = v;
    Slots().bgsVolumes[channel] = v;
    bgsTargetVolume[channel] = v * MasterVolume(kind) / 100;
    bgsFadeFramesTotal[channel] = 1;
    bgsFadeFramesLeft[channel] = 0;
  }
}
