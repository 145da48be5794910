// The command table: from a command code to its handler and kind, looked up in constant
// time by ExecuteCommand. See docs/interpreter.md for how a family of commands plugs in.
#pragma once

#include <cstdint>

struct Game_EventInterpreter;

// A command handler reads its command through in.currentCommand (in.Arg(i),
// in.StringArg(i)) and the interpreter's fields. Its answer matters only for returning
// commands: true, the command is done and the interpreter steps on in this frame; false,
// the interpreter stops for this frame (the same line runs again next frame unless the
// handler moved `line`). A handler that jumps sets `line` to the line before the command
// that is to run next.
using CommandHandler = bool (*)(Game_EventInterpreter& in);

enum class CommandKind : uint8_t {
  kNoOperation,  // nothing to do (labels, markers, codes no row names)
  kNoHandler,    // a command row with no handler registered: skipped without a report
  kInPlace,      // runs inside the dispatch loop; its answer is ignored
  kReturning,    // its answer goes straight back to the run loop
  kEndOfList,    // -1: ends the event, the run loop steps on
  kBackToRunLoop,  // 1002: back to the run loop at once
};

struct CommandRow {
  CommandHandler handler = nullptr;  // null for a row that no family registers
  CommandKind kind = CommandKind::kNoOperation;
  const char* name = "";             // the handler's name, for the table and the docs
};

// The row of a code: every command of the editor (0 to 499), the markers, the extended
// command and the fast forms of the common-event speed-up pass. A code no row names
// answers a no-operation row.
const CommandRow& FindCommandRow(int32_t code);

// Installs the handler of a code whose row the table holds (its kind is the table's).
// False, and nothing changes, for a code that has no handler row (no operations, -1,
// 1000 to 1002). Called by the family registrations listed in command_families.h.
bool RegisterCommandHandler(int32_t code, CommandHandler handler);
