/*
 * Runs the basic-settings reader on the fuzzer's bytes into a fresh settings value.
 */
#include "fuzz_common.h"
#include "gamedata/basic_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BasicSettings s;
  ReadBasicSettings(FuzzBytes(data, size), s);
  return 0;
}
