// Reads fuzzed bytes as the player's saved part (its record, the party, the histories)
// under the save formats whose layouts differ.
#include <vector>

#include "foundation/save_buffer.h"
#include "fuzz_common.h"
#include "map/game_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr int kFormats[] = {100, 115, 120, 133, 138, 140, 147, 148, 150, 152};
  std::vector<uint8_t> bytes(data + 1, data + size);
  SaveBuffer = SaveBufferState();
  SaveBuffer.data = bytes.data();
  SaveBuffer.size = bytes.size();
  SaveFormatVersion = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
  SaveTextIsUtf8 = 1;
  Game_Player player;
  player.ReadState();
  SaveBuffer = SaveBufferState();
  return 0;
}
