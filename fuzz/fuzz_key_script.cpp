#include <string>
#include <vector>

#include "app/key_script.h"
#include "fuzz_common.h"

// A key script given with --keys: parsed whole, and every pass it covers answered.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<KeyScriptLine> lines;
  std::string error;
  if (!ParseKeyScript(text, &lines, &error)) return 0;
  for (long long pass : {0LL, 1LL, 59LL, 1000000LL}) KeysForPass(lines, pass);
  return 0;
}
