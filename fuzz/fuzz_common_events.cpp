/*
 * Feeds each fuzzed input, whole, to the common event reader.
 */
#include "fuzz_common.h"
#include "gamedata/common_events.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CommonEventList list;
  ReadCommonEventData(FuzzBytes(data, size), list);
  return 0;
}
