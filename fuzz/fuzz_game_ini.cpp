#include <string>

#include "fuzz_common.h"
#include "sound_input/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int32_t start = 0, soft = 0, window = 0, sound = 0, skip = 0;
  ReadGameIniText(text, &start, &soft, &window, &sound, &skip);
  return 0;
}
