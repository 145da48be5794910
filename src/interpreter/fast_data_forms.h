// The speed-up pass's forms of the database command (250) and the XY-array command (255)
// on integer cells: how the pass prepares them and how they run. Used by speedup.cpp.
#pragma once

#include <cstdint>

#include "gamedata/records.h"

struct Game_EventInterpreter;

constexpr int32_t kFastDatabaseWrite = 250100;
constexpr int32_t kFastDatabaseRead = 250101;
constexpr int32_t kFastXyFirst = 255000;
constexpr int32_t kFastXyLast = 255304;

// 255000 + op (write by number), 255100 + op (write by name), 255200 + op (read by number),
// 255300 + op (read by name), op 0 to 4.
inline bool IsFastXyCode(int32_t code) {
  return code >= kFastXyFirst && code <= kFastXyLast && code % 100 <= 4;
}
inline bool IsFastDataCode(int32_t code) {
  return code == kFastDatabaseWrite || code == kFastDatabaseRead || IsFastXyCode(code);
}

// Gives a database command whose names are resolved its fast form when its cell is an
// integer field and its operands are literals or integer cells; otherwise it stays 250.
void PrecomputeDatabaseCell(EventCommand& c, int commonEventIndex);
// The same for the XY-array command's cell writes and reads.
void PrecomputeXyArrayCell(EventCommand& c, int commonEventIndex);

// Run the forms at the interpreter's current command.
void RunFastDatabaseCell(Game_EventInterpreter& in);
void RunFastXyArrayCell(Game_EventInterpreter& in);
