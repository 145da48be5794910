// After a loaded save: the music it was playing starts again.
#pragma once

#include "display/saved_music.h"

struct SoundManager;

// Plays the saved BGM and every saved BGS channel again with a fade of 20 frames. A sound
// that was played by file name (or whose number the lists no longer hold) gets the spare
// list entry after the lists and is loaded by name; a spare entry that the system database
// lacks is never written: that sound stays silent. Every saved number is taken (-100).
void RestoreMusic(SavedMusic& saved, SoundManager& sound);
