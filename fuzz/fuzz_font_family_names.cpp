/*
 * Runs the font family-name reader on the fuzzer's bytes with a fresh log; only a crash or a hang
 * fails.
 */
#include "fuzz_common.h"
#include "text/font_family_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes = FuzzBytes(data, size);
  FontNameLog log;
  FamilyNamesFromData(bytes.data(), bytes.size(), &log);
  return 0;
}
