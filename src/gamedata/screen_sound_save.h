// The shared screen-and-sound record's pieces of a save body, each a routine that reads and
// writes its fields (foundation/save_sync.h); the part itself is composed in
// save/screen_sound_part.h from these and the pieces of the groups' owners. The text
// routines are shared with those owners: a text read from a save in the game-data code page
// becomes UTF-8.
#pragma once

#include <string>

#include "foundation/save_sync.h"

struct Game_ScreenSound;
struct SystemSlots;

// A text with an int32 count. upgrade: texts of formats before 125 are brought to the
// current code form as well.
void SyncSaveText(SaveSync& s, std::string& text, bool upgrade = false);
// A text with an int16 count; the writer cuts it at a character boundary to what the count
// holds.
void SyncSaveShortText(SaveSync& s, std::string& text, bool upgrade = false);

// The spare bytes and the play clock.
void SyncClock(SaveSync& s, Game_ScreenSound& r);
// The quality the game was saved with: written, read and dropped (the running one stays).
void SyncQuality(SaveSync& s, Game_ScreenSound& r);
// The message and choice windows' layout values.
void SyncWindowLayout(SaveSync& s, SystemSlots& slots);
// The message font size, panorama and fog.
void SyncFontSizeAndLayers(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots);
// The party value, the key repeat, the window positions and values.
void SyncPartyValueAndWindows(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots);
// Two text-drawing and window values (format 98 on).
void SyncWindowValues(SaveSync& s, SystemSlots& slots);
// The party's pictures and the choice window's value (format 100 on).
void SyncPartyPictures(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots);
// The key input's values (format 100 on).
void SyncKeyInputValues(SaveSync& s, SystemSlots& slots);
// The keys, the choice texts and the window values of formats 101 to 106.
void SyncKeysAndTexts(SaveSync& s, SystemSlots& slots);
// Panorama and fog files, the mouse, the party option, spare texts and the numbered values
// that joined one by one. apply: the mouse follows the value read.
void SyncLayersAndValues(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots, bool apply);
// The draw rows' setting (format 137 on).
void SyncDrawRowSetting(SaveSync& s, Game_ScreenSound& r);
// The choice values, the saved language (apply: the game takes it) and a spare text
// (format 138 on).
void SyncLanguage(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots, bool apply);
// The pad trigger setting (format 142 on).
void SyncPadKind(SaveSync& s, SystemSlots& slots);
// The party-graphics command's tables (format 146 on).
void SyncPartyGraphicTables(SaveSync& s, Game_ScreenSound& r);
// The text dictionary, the sound channel selection and the values of the newest formats
// (147 on); apply: those values reach the game through their system values.
void SyncNewestValues(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots, bool apply);
