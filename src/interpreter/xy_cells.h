// What the XY-array commands (255, 256, 257) and the speed-up forms of 255 share: the
// array a command names, and the cell write and cell read with their checks, so that a
// command in a common event and the same command on a map page end alike.
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/records.h"

struct Game_EventInterpreter;

// The array of a command: by number or by name.
struct XyArrayChoice {
  bool named = false;
  int32_t number = 0;
  std::string name;
};

// Argument 1 and flag 0x10000 of argument 4: the literal name of string argument 1 when
// the command carries four string arguments (its codes expanded only when it holds a
// backslash); else the number of argument 1, or the text of the string variable it names.
XyArrayChoice ChooseXyArray(Game_EventInterpreter& in, const EventCommand& c);

// The number the reports' bracket shows first: the array's number (0 for a name).
inline int32_t XyReportKey(const XyArrayChoice& a) { return a.named ? 0 : a.number; }

// One cell written with an operator (0 to 7 of DatabaseOperator). A row of -2 empties the
// array, a column of -2 the row; a refused position (reported by the store) writes nothing.
void WriteXyCell(int32_t key, int32_t row, int32_t column, int32_t value, int op);
void WriteXyCell(const std::string& key, int32_t row, int32_t column, int32_t value, int op);
void WriteXyCell(const XyArrayChoice& a, int32_t row, int32_t column, int32_t value, int op);

// One cell read. A negative row or column makes its report (with the database suffix of
// the selector, bracket reportKey, row, column), both before answering false; a position
// the store refuses answers false too. The read creates a missing array, empty.
bool ReadXyCell(int32_t key, int32_t row, int32_t column, int selector, int32_t reportKey, int32_t& value);
bool ReadXyCell(const std::string& key, int32_t row, int32_t column, int selector, int32_t reportKey,
                int32_t& value);
bool ReadXyCell(const XyArrayChoice& a, int32_t row, int32_t column, int selector, int32_t& value);
