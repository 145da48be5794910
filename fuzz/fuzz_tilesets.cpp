/*
 * Runs the tileset data reader on the fuzzer's bytes into an empty tileset list.
 */
#include "fuzz_common.h"
#include "gamedata/tilesets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TilesetList list;
  ReadTilesetData(FuzzBytes(data, size), list);
  return 0;
}
