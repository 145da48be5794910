// After a loaded save: the music it was playing starts again.
#pragma once

#include "gamedata/saved_music.h"

struct SystemSlots;
struct PlayingMusic;
struct SoundManager;

// A save was just read into the slots and the music record: the music their fields name
// (BGM and every BGS channel, with file names and the three values) becomes the music
// record's saved music, and the fields then say that nothing plays, which is so until the
// reload plays it again.
// Sounds start from their beginning: a save keeps no play position.
void TakeSavedMusic(SystemSlots& slots, PlayingMusic& music);

// Stops the BGM and every BGS channel of the live sound manager before a save is applied
// to the game in play.
void StopMusicForLoad();

// Plays the saved BGM and every saved BGS channel again with a fade of 20 frames. A sound
// that was played by file name (or whose number the lists no longer hold) gets the spare
// list entry after the lists and is loaded by name; a spare entry that the system database
// lacks is never written: the sound manager keeps its fields, and it plays all the same.
// Every saved number is taken (-100); a sound already taken leaves what plays alone.
void RestoreMusic(SavedMusic& saved, SoundManager& sound);
