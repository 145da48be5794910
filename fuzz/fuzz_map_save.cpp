// Fuzzes the map's save-section reader: the first byte picks the save's format.
#include "display/scene_requests.h"
#include "foundation/save_buffer.h"
#include "fuzz_common.h"
#include "map/game_map.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SceneNumber = 0;  // reports are dropped: no log files while fuzzing
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr int kFormats[] = {99, 104, 110, 114, 137, 146, 152};
  SaveFormatVersion = kFormats[data[0] % 7];
  SaveTextIsUtf8 = 1;
  std::vector<uint8_t> bytes = FuzzBytes(data + 1, size - 1);
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  Game_Map map;
  map.ReadState(false);
  SaveBuffer.Reset();
  return 0;
}
