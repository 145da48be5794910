// The speed-up pass's forms of the database command (250) and the XY-array command (255)
// on integer cells: how the pass prepares them and how they run. Used by speedup.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/records.h"
#include "gamedata/xy_array.h"
#include "interpreter/database_cells.h"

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
// The same form made apart from the command (which is left as it is); false where the
// command keeps its general form.
bool MakeDatabaseCellForm(const EventCommand& c, int commonEventIndex, DatabaseCellForm& out);
// The same for the XY-array command's cell writes and reads.
void PrecomputeXyArrayCell(EventCommand& c, int commonEventIndex);

// Run the forms at the interpreter's current command.
void RunFastDatabaseCell(Game_EventInterpreter& in);
void RunFastXyArrayCell(Game_EventInterpreter& in);

// An XY-array cell form as the pass's hot loop holds it between two decodings: each
// operand a place (a literal in the form itself, or its cell), the array found once and
// kept while its number stays. Valid only while no cell it points at moves and no array
// is taken out of the store; its places may point into itself, so a copy is decoded
// again before it is used.
struct HotXyCell {
  const int32_t* number = nullptr;  // the array's number; null for a named array
  const std::string* name = nullptr;
  const int32_t* row = nullptr;
  const int32_t* column = nullptr;
  const int32_t* value = nullptr;   // a write's value
  int32_t* target = nullptr;        // a read's cell
  int32_t numberLiteral = 0;
  int32_t rowLiteral = 0;
  int32_t columnLiteral = 0;
  int32_t valueLiteral = 0;
  XYArray* array = nullptr;  // the array of arrayNumber (or of the name); null: look again
  int32_t arrayNumber = 0;
  int op = 0;
  int selector = 0;
  bool read = false;
};
// False when the command is no XY-array cell form or an operand names no cell now.
bool DecodeHotXyCell(const EventCommand& c, HotXyCell& h);
// The same from an XY-array command in its editor form on a list the pass leaves alone (a
// map page): false where the pass would leave the command general, or an operand names
// no cell now.
bool DecodePlainXyCell(const EventCommand& c, HotXyCell& h);
// Performs the form as RunFastXyArrayCell does for a position inside the array limits
// (neither a carried column, nor an emptied row, nor a report); false, with nothing
// done, for any other position, which RunFastXyArrayCell then takes.
bool PerformHotXyCell(HotXyCell& h);
