/*
 * Reads or writes the screen-and-sound part of a save body by calling each owner's sync routine
 * over a set of group references, in one fixed order for both passes. The groups are either the
 * live game's objects (LiveScreenSoundGroups) or the fields of a ScreenSoundCopy, so the same
 * routine serves the live game and a snapshot. The write and read passes differ only in the
 * SaveSync they make and in apply, which is handed on to the routines that take it.
 */
#include "save/screen_sound_part.h"

#include "gamedata/screen_sound_save.h"
#include "map/game_map.h"
#include "sound_input/input.h"
#include "sound_input/sound_manager.h"

// Binds references to the live objects, so syncing through this set writes from or reads straight
// into the game; the braced list must follow ScreenSoundGroups' field order.
ScreenSoundGroups LiveScreenSoundGroups() {
  return {LiveScreenSound,        LiveSystemSlots, Screen.tone,       Screen.chosenTransition, InputState.keptEnables,
          LiveSoundManager.music, GameMap.motion,  Screen.mapEffects, TextFonts.overrides};
}

void ScreenSoundCopy::CopyFromLive() {
  shared = LiveScreenSound;
  slots = LiveSystemSlots;
  tone = Screen.tone;
  transition = Screen.chosenTransition;
  inputEnables = InputState.keptEnables;
  music = LiveSoundManager.music;
  map = GameMap.motion;
  effects = Screen.mapEffects;
  fonts = TextFonts.overrides;
}

// Groups() is non-const because it hands out mutable references; the cast is there only to get
// them, and a writer pass does not change the fields.
void ScreenSoundCopy::Write() const {
  // Writing leaves every field as it is.
  WriteScreenSoundPart(const_cast<ScreenSoundCopy*>(this)->Groups());
}

// Fields go through in the order the save holds them; a call guarded by s.Since(n) runs only when
// the SaveSync answers true for n, so moving a call across a guard or reordering calls changes
// which bytes each group takes.
bool SyncScreenSoundPart(SaveSync& s, const ScreenSoundGroups& groups, bool apply) {
  Game_ScreenSound& r = groups.shared;
  SystemSlots& slots = groups.slots;
  SyncClock(s, r);
  groups.music.SyncNumbers(s, slots);
  SyncQuality(s, r);
  SyncWindowLayout(s, slots);
  groups.tone.Sync(s);
  SyncFontSizeAndLayers(s, r, slots);
  groups.map.SyncMoveDuringEvents(s);
  SyncPartyValueAndWindows(s, r, slots);
  groups.map.SyncScrollMode(s);
  SyncWindowValues(s, slots);
  if (s.Since(100)) {
    groups.transition.Sync(s);
    SyncPartyPictures(s, r, slots);
    groups.map.SyncParallax(s);
    SyncKeyInputValues(s, slots);
  }
  SyncKeysAndTexts(s, slots);
  if (s.Since(108)) groups.music.SyncFiles(s, slots);
  SyncLayersAndValues(s, r, slots, apply);
  if (s.Since(137)) {
    SyncDrawRowSetting(s, r);
    groups.effects.SyncEffects(s);
  }
  if (s.Since(138)) {
    groups.effects.SyncSetting(s);
    SyncLanguage(s, r, slots, apply);
    groups.fonts.SyncNames(s);
  }
  if (s.Since(141)) SyncInputEnables(s, groups.inputEnables);
  if (s.Since(142)) SyncPadKind(s, slots);
  if (s.Since(146)) SyncPartyGraphicTables(s, r);
  if (s.Since(147)) SyncNewestValues(s, r, slots, apply);
  // Every routine runs even after one fails; only this final Ok decides the answer.
  return s.Ok();
}

void WriteScreenSoundPart(const ScreenSoundGroups& groups) {
  SaveSync s = SaveSync::Writer();
  // The answer is dropped: a writer pass reports nothing.
  SyncScreenSoundPart(s, groups, false);
}

bool ReadScreenSoundPart(const ScreenSoundGroups& groups, bool apply) {
  SaveSync s = SaveSync::Reader();
  return SyncScreenSoundPart(s, groups, apply);
}
