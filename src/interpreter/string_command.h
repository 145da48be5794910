// The string command's working state, shared by its operations on texts
// (commands_string.cpp) and on files and folders (string_file_ops.cpp).
#pragma once

#include <cstdint>
#include <string>

struct Game_EventInterpreter;

// The operation: bits 8 to 11 and bit 18 of the flags word.
enum class StringOp : int32_t {
  kSet = 0x000,
  kAppend = 0x100,
  kCopyFirstLine = 0x200,
  kCutFirstLine = 0x300,
  kCutFirstCharacter = 0x400,
  kReadFile = 0x500,
  kWriteFile = 0x600,
  kListFolder = 0x700,
  kErase = 0x800,
  kReplace = 0x900,
  kTextBefore = 0xA00,
  kTextAfter = 0xB00,
  kReadFileBase64 = 0xE00,
  kAppendToo = 0xF00,
  kRemoveTextCodes = 0x40000,
  kCutLastCharacter = 0x40100,
  kHiddenCode = 0x40200,
  kCutToSeparator = 0x40300,
  kRegexReplace = 0x40400,
  kRegexCaptureList = 0x40500,
};
constexpr int32_t kStringOpMask = 0x40F00;

struct StringCommand {
  Game_EventInterpreter& in;
  int32_t flags = 0;
  std::string target;   // T
  std::string operand;  // S
};

// Whether the command ends in the store (the target receives T followed by S), or waits for
// a large file's text (the command runs again next frame; string_read_wait.h).
enum class StringOpEnd { kStore, kNoStore, kWait };

// The file operations: 0x500 (read, or a hidden code), 0x600 (write), 0x700 (list a
// folder), 0xE00 (read as Base64).
StringOpEnd RunStringFileOperation(StringCommand& c, StringOp op);

// The largest file a string command reads.
inline constexpr uint64_t kMaxStringFileBytes = uint64_t{64} << 20;
