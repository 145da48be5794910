// Fuzzes the text-code language: expansion on a small world, the decoders and the
// upgrade of old saves' codes. The first byte picks the flags, the rest is the text.
#include <cstdint>
#include <string>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "gamedata/database.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "picture/picture_list.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

namespace {

void BuildWorld() {
  RegisterSubsystemHooks();
  SceneNumber = 0;  // reports are dropped while fuzzing
  UserDatabase.kind = kUserDatabaseKind;
  UserDatabase.types.resize(2);
  UserDatabase.typeInfos.resize(2);
  UserDatabase.types[1].fieldCodes = {2000, 1000, 1001};
  UserDatabase.SetDataCount(1, 3);
  UserDatabase.WriteString(1, 1, 0, "cell \\v[1]\n");
  LiveVariables.variableSets.assign(10, std::vector<int32_t>(100, 3));
  LiveVariables.stringVariables = {"\\v[2]", "\\s[2]\\c[3]", "x\\s[2]", "\\udbALL[1]", "\\xy[1]"};
  LiveXYArrays.byNumber[1] = {{1, 2}, {3, 4, 5}, {}};
  LiveXYArrays.byName["n"] = {{6}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool built = (BuildWorld(), true);
  (void)built;
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string prefix = "\\c[1]", suffix = "\\s[0]";
  const std::string expanded = ExpandTextCodes(text, flags >> 4, 0, 0, flags & 1, GetPictureFileName, flags & 2,
                                               &prefix, &suffix, flags & 4);
  if (flags & 8) ExpandBracketedCodes(text, 1, 0, 0, flags & 1, GetPictureFileName);
  DecodeTextCodesEscaped(expanded);
  DecodeTextCodes(text);
  UpgradeTextCodes(text);
  EncodeBackslashes(text);
  DecodeBackslashes(expanded);
  return 0;
}
