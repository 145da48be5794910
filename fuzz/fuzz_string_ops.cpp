// Fuzzes the string command's text operations and the regular-expression search and
// replacement. The first byte picks the operation, the second the source and raw-text
// mode; the rest is the operand, the target's text and the second argument, split at
// zero bytes. The file operations are left out (they touch the disk).
#include <cstdint>
#include <string>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/text_encoding.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/regex_match.h"

namespace {

constexpr int32_t kOperations[] = {0x000, 0x100, 0x200, 0x300, 0x400, 0x800, 0x900, 0xA00, 0xB00,
                                   0xC00, 0xF00, 0x40000, 0x40100, 0x40200, 0x40300, 0x40400, 0x40500};
constexpr int32_t kTarget = 3000001;
constexpr int32_t kOperand = 3000002;

void BuildWorld() {
  RegisterSubsystemHooks();
  SceneNumber = 0;  // reports are dropped while fuzzing
  LiveVariables.stringVariables.assign(10, std::string());
  LiveVariables.variableSets.assign(10, std::vector<int32_t>(100, 0));
}

std::string NextPart(const std::string& text, size_t& at) {
  const size_t end = text.find('\0', at);
  std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  at = end == std::string::npos ? text.size() : end + 1;
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool built = (BuildWorld(), true);
  (void)built;
  if (size < 2 || size > 4096) return 0;
  const int32_t op = kOperations[data[0] % (sizeof(kOperations) / sizeof(kOperations[0]))];
  const int32_t source = data[1] & 3;
  GameDataVersion = (data[1] & 4) ? 300 : 360;
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t at = 0;
  const std::string operand = NextPart(rest, at);
  const std::string target = NextPart(rest, at);
  const std::string second = NextPart(rest, at);

  // The regular-expression operations directly, with the text as wide text.
  const std::wstring pattern = Utf8ToWstringSafe(operand);
  const std::wstring text = Utf8ToWstringSafe(target);
  std::wstring out;
  ReplaceAllMatches(pattern, text, Utf8ToWstringSafe(second), out);
  SearchAllMatches(pattern, text);

  // The command through the interpreter; source 3 (the keyboard) reads as source 1.
  LiveVariables.SetStringVariable(kTarget, target);
  LiveVariables.SetStringVariable(kOperand, operand);
  Game_EventInterpreter in;
  EventCommand command;
  command.args = {122, kTarget, op | (source == 3 ? 1 : source), kOperand};
  command.strings = {operand, second};
  in.ownCommands = {command};
  in.Start(in.ownCommands, -1, -1, -1, -1);
  in.Run();
  return 0;
}
