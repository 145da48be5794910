#include <cstdlib>
#include <string>

#include "fuzz_common.h"
#include "sound_input/game_ini_merge.h"
#include "sound_input/settings.h"

// Reads the text as "Game.ini", then keeps it as the player does when it writes its settings
// back: the merge is done once, so a second merge changes nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int32_t start = 0, soft = 0, window = 0, sound = 0, skip = 0;
  ReadGameIniText(text, &start, &soft, &window, &sound, &skip);
  const std::string fresh = GameIniText(start, soft, skip);
  const std::string merged = MergeGameIniText(text, fresh);
  if (MergeGameIniText(merged, fresh) != merged) std::abort();
  return 0;
}
