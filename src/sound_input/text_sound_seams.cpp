#include "sound_input/text_sound_seams.h"

// Placeholders until the sound manager lands: nothing is registered or played.
int SoundPlayByName(int, int, int, int, int, int, int, int, const std::string&) { return 0; }
void SoundPlay(int, int, int, int, int, int) {}
