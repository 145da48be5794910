#include "foundation/archive.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes = FuzzBytes(data, size);
  ArchiveIndex index;
  if (ParseArchive(bytes, index) != ArchiveIndexRead::kRead) return 0;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < index.entries.size() && i < 16; ++i) ExtractArchiveEntry(bytes, index, i, out);
  return 0;
}
