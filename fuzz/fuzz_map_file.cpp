/*
 * Runs the map file reader on the fuzzer's bytes into a fresh map record.
 */
#include "fuzz_common.h"
#include "map/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MapFileData map;
  ReadMapFileData(FuzzBytes(data, size), map);
  return 0;
}
