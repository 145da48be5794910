// The screen-and-sound part of a save body. Its fields are kept by the code that owns them
// (the shared record of gamedata/screen_sound.h, the system-value slots of
// gamedata/system_slots.h and the groups of the subsystems), each
// owner with a routine that reads and writes its group (foundation/save_sync.h); the part
// is those routines called in the order the save holds the fields.
#pragma once

#include "display/screen.h"
#include "foundation/save_sync.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "map/map_motion.h"
#include "sound_input/input_enable_copy.h"
#include "sound_input/playing_music.h"
#include "text/font_settings.h"

// The groups one part reads or writes: the live game's or a snapshot's copies.
struct ScreenSoundGroups {
  Game_ScreenSound& shared;
  SystemSlots& slots;
  ScreenTone& tone;
  TransitionChoice& transition;
  InputEnableCopy& inputEnables;
  PlayingMusic& music;
  MapMotion& map;
  MapEffects& effects;
  FontOverrides& fonts;
};

// The groups of the live game.
ScreenSoundGroups LiveScreenSoundGroups();

// A copy of every group, as a save snapshot holds it.
struct ScreenSoundCopy {
  Game_ScreenSound shared;
  SystemSlots slots;
  ScreenTone tone;
  TransitionChoice transition;
  InputEnableCopy inputEnables = AllInputEnables();
  PlayingMusic music;
  MapMotion map;
  MapEffects effects;
  FontOverrides fonts;

  ScreenSoundGroups Groups() { return {shared, slots, tone, transition, inputEnables, music, map, effects, fonts}; }
  // Copies the live groups in.
  void CopyFromLive();
  // Writes the part from the copies (either pass).
  void Write() const;
};

// Reads or writes the part. apply: the groups read are the live game's (the mouse, the
// language, the text dictionary and two system values follow them).
bool SyncScreenSoundPart(SaveSync& s, const ScreenSoundGroups& groups, bool apply);
// Writes the part into the SaveBuffer (either pass); writing leaves every field as it is.
void WriteScreenSoundPart(const ScreenSoundGroups& groups);
// False when the body ends early (the buffer's overrun flag is set; the fields read so far
// keep their new values).
bool ReadScreenSoundPart(const ScreenSoundGroups& groups, bool apply);
