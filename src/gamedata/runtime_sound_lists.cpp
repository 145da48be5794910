// The sizes of the three sound lists as the game defines them.
#include <algorithm>

#include "gamedata/basic_settings.h"
#include "gamedata/database.h"

// Start-up step after LoadDatabases: the system database's BGM, BGS and sound-effect
// lists (types 1, 2 and 3) without their ten spare entries. A missing or short list
// counts as empty: no negative size reaches the sound manager.
void RuntimeSettings::InitSoundListCounts() {
  auto listSize = [](int type) { return std::max(0, SystemDatabase.DataCount(type) - 10); };
  bgmListCount = listSize(1);
  bgsListCount = listSize(2);
  seListCount = listSize(3);
  soundListExtras = {0, 0, 0};
}
