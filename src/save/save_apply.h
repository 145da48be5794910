// Bringing an accepted save into the game in play.
#pragma once

#include "save/save_file_format.h"

// Replaces the game in play by the save: stops the music, drops the images, re-reads the
// system and user databases, then reads the (already checked) image into the live
// objects and sets the reload in motion for the map scene, which completes the load
// between its frames. Outside test play the window title goes back to the plain title. The
// interpreters are the caller's: the load command idles the root after it (the map's fresh
// record tells the event runner to end the old map's interpreters).
void ApplySaveToLiveGame(DecodedSave& decoded);
// The game in play made fresh, as a replay load leaves it.
void ResetLiveGameForReplay();
