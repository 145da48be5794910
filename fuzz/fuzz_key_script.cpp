#include <string>
#include <vector>

#include "app/key_script.h"
#include "foundation/text_encoding.h"
#include "fuzz_common.h"

// A key script given with --keys: parsed whole, and every pass it covers answered (its keys
// and the text its text lines type, which stays within the text limit and is UTF-8).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<KeyScriptLine> lines;
  std::string error;
  if (!ParseKeyScript(text, &lines, &error)) return 0;
  for (long long pass : {0LL, 1LL, 59LL, 1000000LL}) {
    KeysForPass(lines, pass);
    if (const std::string* typed = TextForPass(lines, pass); typed && typed->size() > kKeyScriptTextBytes)
      __builtin_trap();
  }
  for (const KeyScriptLine& line : lines)
    if (line.typesText && (line.text.size() > kKeyScriptTextBytes || line.passes < 1 || !IsValidUtf8(line.text.c_str())))
      __builtin_trap();
  return 0;
}
