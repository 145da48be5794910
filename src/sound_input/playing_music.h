// The music that plays as the game keeps it with a save: the BGM's number, tempo and field
// 3 and each BGS channel's tempo and field 3 (their files, volumes and pans are
// system-value slots, gamedata/system_slots.h), and the music a loaded save was playing
// until the reload plays it again. The sound manager records what plays in its own (`SoundManager::music`);
// every save snapshot holds a copy (save/screen_sound_part.h).
#pragma once

#include <cstdint>
#include <map>

#include "foundation/save_sync.h"
#include "gamedata/saved_music.h"

struct SystemSlots;

struct PlayingMusic {
  int32_t BgmNumber = -1;      // -1 none, -3 played by file name
  int32_t BgmFrequency = 100;  // tempo percent
  int32_t BgmField3 = 0;       // the sound list entry's field 3
  std::map<int32_t, int32_t> BgsFrequencies;  // per BGS channel
  std::map<int32_t, int32_t> BgsField3;       // per BGS channel
  SavedMusic savedMusic;  // what the reload after a load plays again; never in a save body

  // Nothing plays: the number, tempo and field 3 of the BGM and every BGS channel go back
  // to their start values; the saved music stays.
  void Silence();
  // A save was just read: `saved` is what the reload plays again, and no BGM plays until
  // then (the sound manager takes a number equal to the playing one as a change of pan only).
  void KeepForReload(SavedMusic saved);

  // The numbers of the BGM and the BGS channels that play (`slots.bgsNumbers`); numbers
  // past the sound list's last ten entries are written as played by file name.
  void SyncNumbers(SaveSync& s, SystemSlots& slots);
  // The BGM's file, volume, tempo and pan, then the BGS channels (format 108 on).
  void SyncFiles(SaveSync& s, SystemSlots& slots);
};
